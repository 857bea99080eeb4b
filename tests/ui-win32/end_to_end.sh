#!/usr/bin/env bash
# ostrevan.exe under Wine and the X server of tools/windows-tests.sh (no window manager): a
# generated full-size game directory, a second instance that gives way to the first, a launch
# refused while a window of class "Ultima Online" is open in the same prefix, a profile button
# pressed with the mouse, the program left by its Exit button; then the data files, login.cfg,
# uo.cfg and the state tags are checked. Every window is photographed in English and German
# into WORKDIR/shots.
# usage: end_to_end.sh WINE OSTREVAN.EXE OSTV-MKCLIENT.EXE CLIENT-WINDOW.EXE WORKDIR
set -euo pipefail
wine=$1 exe=$2 mkclient=$3 clientwin=$4 work=$5
game=$work/game
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/../support/end_to_end_game.sh"
[ -n "${DISPLAY:-}" ] && [ -n "${WINEPREFIX:-}" ] || fail "run through tools/windows-tests.sh (DISPLAY, WINEPREFIX)"
winpath() { printf 'Z:%s' "${1//\//\\}"; }

rm -rf "$work"
mkdir -p "$game" "$work/shots"
"$wine" "$mkclient" client "$(winpath "$game")" --seed 11 >/dev/null
"$wine" "$mkclient" patchset "$(winpath "$game")" Sample --seed 11 --tag e2e-1 >/dev/null
e2e_prepare_game "$game"

app_pid= client_pid=
cleanup() {
  for p in $app_pid $client_pid; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# The first visible window whose title matches and, when given, whose size is WIDTHxHEIGHT.
find_window() {
  local title=$1 size=${2:-} w
  for _ in $(seq 300); do
    for w in $(xdotool search --onlyvisible --name "$title" 2>/dev/null || true); do
      eval "$(xdotool getwindowgeometry --shell "$w")"
      if [ -z "$size" ] || [ "${WIDTH}x${HEIGHT}" = "$size" ]; then echo "$w"; return 0; fi
    done
    sleep 0.1
  done
  return 1
}
gone() {
  for _ in $(seq 100); do xdotool getwindowgeometry "$1" >/dev/null 2>&1 && \
    xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1" || return 0; sleep 0.1; done
  return 1
}
# Client coordinates of window $1; sets X, Y, WIDTH, HEIGHT.
place() { eval "$(xdotool getwindowgeometry --shell "$1")"; }
click() { place "$1"; xdotool mousemove $((X + $2)) $((Y + $3)) click 1; }
shot() { place "$1"; sleep 0.4; import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$work/shots/$2.png"; }
row() { echo $((21 * $1 + 2 + 9)); }  # the middle of button row $1

start_app() {
  (cd "$game" && exec "$wine" "$exe" "$@") >>"$work/ostrevan.log" 2>&1 &
  app_pid=$!
  main=$(find_window '^Ostrevan V3\.00\.01$') || fail "the main window did not appear"
  for _ in $(seq 300); do [ -d "$game/Patches/Backup" ] && break; sleep 0.1; done
  [ -d "$game/Patches/Backup" ] || fail "the main window was not set up"
  sleep 0.5
  place "$main"
  [ "${WIDTH}x${HEIGHT}" = 555x251 ] || fail "main window is ${WIDTH}x${HEIGHT}"
}

exit_app() {
  click "$main" 60 "$(row 3)"
  for _ in $(seq 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "Exit did not end the program"
  wait "$app_pid" || fail "the program ended with status $?"
  app_pid=
}

# Every dialog of a set-up main window with one profile, photographed and closed again.
photograph_dialogs() {
  local lang=$1 form2 form
  shot "$main" "main-$lang"
  click "$main" 60 "$(row 1)"
  form2=$(find_window '^Ostrevan - ' 568x286) || fail "$lang: the configuration dialog did not appear"
  shot "$form2" "configuration-$lang"
  click "$form2" $((352 + 32)) $((264 + 10))
  form=$(find_window '^Ostrevan - ' 457x65) || fail "$lang: the connection dialog did not appear"
  shot "$form" "connection-$lang"
  click "$form" $((376 + 36)) $((38 + 10))
  gone "$form" || fail "$lang: OK did not close the connection dialog"
  click "$form2" $((136 + 32)) $((264 + 10))
  form=$(find_window '^Ostrevan - ' 516x198) || fail "$lang: the repair dialog did not appear"
  shot "$form" "repair-$lang"
  click "$form" $((440 + 37)) $((176 + 10))
  gone "$form" || fail "$lang: OK did not close the repair dialog"
  click "$form2" $((424 + 32)) $((264 + 10))
  gone "$form2" || fail "$lang: Cancel did not close the configuration dialog"
  click "$main" 60 "$(row 2)"
  form=$(find_window '^About\.\.\.$' 500x115) || fail "$lang: the about dialog did not appear"
  shot "$form" "about-$lang"
  click "$form" 250 $((98 + 9))
  gone "$form" || fail "$lang: OK did not close the about dialog"
}

start_app

# A second instance gives way to the first and ends.
(cd "$game" && timeout 60 "$wine" "$exe") >"$work/second.log" 2>&1 || fail "the second instance did not end by itself"
kill -0 "$app_pid" 2>/dev/null || fail "the first instance ended when the second started"

# With the game client's window open, the launch is refused before it touches anything.
"$wine" "$clientwin" >/dev/null 2>&1 &
client_pid=$!
find_window '^Ultima Online$' >/dev/null || fail "the stand-in client window did not appear"
click "$main" 60 "$(row 0)"
sleep 3
[ -z "$(ls -A "$game/Patches/Backup")" ] || fail "the launch ran while the client window was open"
grep -q '^PSStatic=' "$game/ostv.ini" && fail "a state tag was written while the client window was open"
shot "$main" "main-refused-en"
kill "$client_pid"
wait "$client_pid" 2>/dev/null || true
client_pid=

click "$main" 60 "$(row 0)"
for _ in $(seq 600); do
  grep -q '^PSVerdata=e2e-1' "$game/ostv.ini" 2>/dev/null && grep -q '^AcctPassword=nop' "$game/uo.cfg" && break
  sleep 0.2
done
sleep 1
photograph_dialogs en
exit_app

# What the launch must have left behind.
e2e_check_launched "$game" e2e-1

# The same windows in German.
start_app --language de
photograph_dialogs de
exit_app

rm -rf "$game"  # some 200 MB; kept only when the run failed
echo "end-to-end run under Wine passed; pictures in $work/shots"
