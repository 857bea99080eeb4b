#!/usr/bin/env bash
# Start-up of ostrevan.exe under a warm Wine: the time from starting it until its main window
# is shown, against a trivial Win32 program (one window, tests/ui-win32/ClientWindow.cpp)
# started the same way in the same run. Run by hand after tools/windows-tests.sh has built
# build/win; it uses that build's prefix, an Xvfb and a wineserver of its own.
# usage: bench/windows_startup.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-7}
build=$PWD/build/win
wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exe=$build/bin/ostrevan.exe trivial=$build/bin/ostv_client_window.exe
[ -f "$exe" ] && [ -f "$trivial" ] || { echo "build build/win first (tools/windows-tests.sh)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
display_file=$work/display
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$display_file")
"$wineserver" -p >/dev/null 2>&1 </dev/null || true
"$wine" wineboot >/dev/null 2>&1 </dev/null || true

mkdir -p "$work/game"
printf 'placeholder\r\n' >"$work/game/uo.exe"

# Milliseconds from the start until a visible window with the title appears.
time_to_window() {
  local title=$1 program=$2 start pid
  start=$(date +%s%N)
  (cd "$work/game" && exec "$wine" "$program") >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do sleep 0.005; done
  echo $(( ($(date +%s%N) - start) / 1000000 ))
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  while xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do sleep 0.02; done
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

time_to_window '^Ostrevan V3\.00\.01$' "$exe" >/dev/null  # warms the caches
ours=() theirs=()
for _ in $(seq "$rounds"); do
  theirs+=("$(time_to_window '^Ultima Online$' "$trivial")")
  ours+=("$(time_to_window '^Ostrevan V3\.00\.01$' "$exe")")
done
o=$(printf '%s\n' "${ours[@]}" | median) t=$(printf '%s\n' "${theirs[@]}" | median)
echo "ostrevan.exe main window shown after ${o} ms (median of $rounds: ${ours[*]})"
echo "trivial Win32 window shown after   ${t} ms (median of $rounds: ${theirs[*]})"
awk -v o="$o" -v t="$t" 'BEGIN { printf "ratio ostrevan/trivial: %.2f\n", o / t }'
