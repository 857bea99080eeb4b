#!/usr/bin/env bash
# The real program under a bare X server (no window manager): a generated game directory, a
# profile button pressed with the mouse, the program left by its Exit button (and, started
# again, by SIGTERM, which must do the same); then the data files, login.cfg, uo.cfg and the
# state tags are checked, and the command line's launches of the same profile, by number
# and by name, must leave the same files. The main window's
# picture is kept in WORKDIR/main-window.png.
# usage: end_to_end.sh OSTREVAN OSTV-MKCLIENT WORKDIR
set -euo pipefail
exe=$1 mkclient=$2 work=$3
game=$work/game
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/../support/end_to_end_game.sh"
source "$(dirname "$0")/../support/xvfb.sh"

rm -rf "$work"
mkdir -p "$game"
"$mkclient" client "$game" --seed 11 >/dev/null
"$mkclient" patchset "$game" Sample --seed 11 --tag e2e-1 >/dev/null
e2e_prepare_game "$game"
cp -a "$game" "$work/by-number"
cp -a "$game" "$work/by-name"

# A display of our own.
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
start_xvfb "$work/xvfb.log"

(cd "$game" && exec "$exe") >"$work/ostrevan.log" 2>&1 &
app_pid=$!

window=
for _ in $(seq 600); do
  window=$(xdotool search --onlyvisible --name '^Ostrevan V3\.00\.01$' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "the main window did not appear"
# The set-up, right after the first showing, creates Patches\Backup beside uo.exe.
for _ in $(seq 300); do [ -d "$game/Patches/Backup" ] && break; sleep 0.1; done
[ -d "$game/Patches/Backup" ] || fail "the main window was not set up"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 555 ] && [ "$HEIGHT" = 251 ] || fail "main window is ${WIDTH}x${HEIGHT}"

# A second instance gives way to the first and ends.
(cd "$game" && timeout 60 "$exe") >"$work/second.log" 2>&1 || fail "the second instance did not end by itself"
kill -0 "$app_pid" 2>/dev/null || fail "the first instance ended when the second started"

# Button rows: 19 high, 21 apart, from 2; profile 0 in row 0, Exit in row 3 (one profile).
row_y() { echo $((Y + 21 * $1 + 2 + 9)); }
xdotool mousemove $((X + 60)) "$(row_y 0)" click 1

for _ in $(seq 600); do
  grep -q '^PSVerdata=e2e-1' "$game/ostv.ini" 2>/dev/null && grep -q '^AcctPassword=' "$game/uo.cfg" && break
  sleep 0.2
done
sleep 1
import -window root "$work/main-window.png"

xdotool mousemove $((X + 60)) "$(row_y 3)" click 1
for _ in $(seq 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "Exit did not end the program"
wait "$app_pid" || fail "the program ended with status $?"
app_pid=

# SIGTERM does what Exit does.
(cd "$game" && exec "$exe") >"$work/sigterm.log" 2>&1 &
app_pid=$!
for _ in $(seq 600); do
  xdotool search --onlyvisible --name '^Ostrevan V3\.00\.01$' >/dev/null 2>&1 && break
  sleep 0.1
done
kill -TERM "$app_pid"
for _ in $(seq 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "SIGTERM did not end the program"
wait "$app_pid" || fail "after SIGTERM the program ended with status $?"
app_pid=

# What the launch must have left behind.
e2e_check_launched "$game" e2e-1

# The same launch from the command line, without a display, by number and by name.
env -u DISPLAY "$exe" --game-dir "$work/by-number" --launch 0 >"$work/by-number.log" 2>&1 || fail "--launch 0: $(cat "$work/by-number.log")"
env -u DISPLAY "$exe" --game-dir "$work/by-name" --launch "sample SHARD" >"$work/by-name.log" 2>&1 || fail "--launch by name: $(cat "$work/by-name.log")"
for copy in by-number by-name; do
  for f in "${e2e_files[@]}" "${e2e_files[@]/#/Patches/Backup/}" login.cfg uo.cfg ostv.ini; do
    cmp -s "$game/$f" "$work/$copy/$f" || fail "$f differs after the command line's launch ($copy)"
  done
done
rm -rf "$game" "$work/by-number" "$work/by-name"  # some 200 MB each; kept only when the run failed
echo "end-to-end run passed; main window picture: $work/main-window.png"
