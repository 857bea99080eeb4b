#!/usr/bin/env bash
# Builds the Windows configuration of the core (mingw-w64, build/win) and runs its tests
# under Wine, with an X server of its own for the tests that create windows.
# Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian keeps wine64 and wineserver beside Wine's libraries, not on PATH.
wine_dir=/usr/lib/wine
wine=$wine_dir/wine64
wineserver=$wine_dir/wineserver
[ -x "$wine" ] || { echo "windows-tests: $wine is missing (tools/ensure-packages.sh installs it)" >&2; exit 1; }

cmake --preset windows >/dev/null
cmake --build --preset windows

build=$PWD/build/win
export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer at the first start

xvfb_pid=
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# The window-walk tests need a display; the others don't care.
display_file=$(mktemp)
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
[ -s "$display_file" ] || { echo "windows-tests: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$display_file")
rm -f "$display_file"

# Start the server and set up the prefix here, detached from ctest's pipes: a wineserver
# started by a test would inherit them and keep ctest waiting after the test ends.
# (A server already running for this prefix is used as it is.)
"$wineserver" -p >/dev/null 2>&1 </dev/null || true
"$wine" wineboot -i >/dev/null 2>&1 </dev/null || echo "windows-tests: wineboot failed; the tests will tell why" >&2

ctest --preset windows --timeout 300 "$@"
