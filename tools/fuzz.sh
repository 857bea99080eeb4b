#!/usr/bin/env bash
# Builds the libFuzzer targets (preset `fuzz`), runs every input kept in fuzz/regressions once,
# then fuzzes each target for SECONDS (default 8) from its seed corpus in fuzz/corpus.
# A failing input is written to fuzz/regressions/<target>/ (commit it: it stays a test) and
# the script exits non-zero. Usage: tools/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-8}
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

bin=build/fuzz/bin
work=build/fuzz/work
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=($(cd fuzz/corpus && ls))
status=0
for t in "${targets[@]}"; do
  [ -x "$bin/$t" ] || { echo "fuzz: no target $t" >&2; status=1; continue; }
  regressions=(fuzz/regressions/$t/*)
  if [ -e "${regressions[0]}" ]; then
    "$bin/$t" "${regressions[@]}" >"$work-$t.log" 2>&1 || { echo "fuzz: $t fails a kept input"; tail -n 30 "$work-$t.log"; status=1; continue; }
  fi
  # New inputs go to a scratch corpus, so the committed seeds stay small.
  rm -rf "$work/$t" && mkdir -p "$work/$t"
  if "$bin/$t" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=1024 -timeout=10 \
       -artifact_prefix="fuzz/regressions/$t/" "$work/$t" "fuzz/corpus/$t" >"$work-$t.log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work-$t.log" | grep -o '[0-9]*$' || echo 0)
    echo "fuzz: $t $runs runs in ${seconds} s ($((runs / seconds))/s)"
  else
    echo "fuzz: $t failed; the input is in fuzz/regressions/$t/"
    grep -E 'ERROR|check failed|SUMMARY' "$work-$t.log" | head -n 5
    status=1
  fi
done
exit $status
