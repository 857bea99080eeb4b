#!/usr/bin/env bash
# Installs what is missing, builds the debug configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test; then runs the fuzz targets briefly
# (tools/fuzz.sh); then builds the Windows program and runs its tests under Wine (skipped
# with OSTV_SKIP_WINDOWS=1).
set -euo pipefail
cd "$(dirname "$0")"

tools/ensure-packages.sh
cmake --preset debug >/dev/null
cmake --build --preset debug
status=0
ctest --preset debug "$@" || status=$?

echo "== Fuzz targets: kept failing inputs, then a few seconds each"
tools/fuzz.sh "${OSTV_FUZZ_SECONDS:-5}" || status=1

if [ "${OSTV_SKIP_WINDOWS:-0}" != 1 ]; then
  echo "== Windows build, tests under Wine"
  tools/windows-tests.sh || status=1
fi
exit $status
