#!/usr/bin/env bash
# ostrevan --choose-game-dir as the desktop menu starts it, under a bare X server: the first
# start asks for the game directory (a folder without uo.exe is refused) and remembers it in
# $XDG_CONFIG_HOME/ostrevan; the second start serves the remembered directory without asking.
# usage: choose_game_dir_test.sh OSTREVAN WORKDIR
set -euo pipefail
exe=$1 work=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/../support/xvfb.sh"

rm -rf "$work"
mkdir -p "$work/game" "$work/elsewhere" "$work/home" "$work/config"
printf 'MZ' >"$work/game/uo.exe"
export HOME=$work/home XDG_CONFIG_HOME=$work/config

xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
start_xvfb "$work/xvfb.log"
unset QT_QPA_PLATFORM

wait_window() {  # NAME_REGEX -> window id
  local w=
  for _ in $(seq 300); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
answer_picker() {  # DIRECTORY: typed into the folder picker's name field, then Return
  local w
  w=$(wait_window '^Ostrevan: choose the game') || fail "the folder picker did not appear"
  sleep 0.5
  xdotool windowfocus --sync "$w" 2>/dev/null || true
  xdotool type --delay 2 "$1"
  xdotool key Return
}
main_window='^Ostrevan V3\.00\.01$'

# First start: asks; a folder without uo.exe is refused with a message, then the game's.
(cd "$work/elsewhere" && exec "$exe" --choose-game-dir) >"$work/first.log" 2>&1 &
app_pid=$!
answer_picker "$work/elsewhere"
box=$(wait_window '^Ostrevan$') || fail "a folder without uo.exe was not refused"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return
answer_picker "$work/game"
wait_window "$main_window" >/dev/null || fail "the main window did not appear after the choice"
for _ in $(seq 100); do [ -d "$work/game/Patches/Backup" ] && break; sleep 0.1; done
[ -d "$work/game/Patches/Backup" ] || fail "the chosen directory is not the one served"
[ ! -e "$work/elsewhere/Patches" ] || fail "the current directory was served"
grep -qF "$work/game" "$work/config/ostrevan/game-directory" || fail "the choice was not remembered"
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=

# Second start: no question, the remembered directory.
rm -rf "$work/game/Patches"
(cd "$work/elsewhere" && exec "$exe" --choose-game-dir) >"$work/second.log" 2>&1 &
app_pid=$!
wait_window "$main_window" >/dev/null || fail "the main window did not appear on the second start"
[ -z "$(xdotool search --onlyvisible --name '^Ostrevan: choose the game' 2>/dev/null || true)" ] || fail "the second start asked again"
for _ in $(seq 100); do [ -d "$work/game/Patches/Backup" ] && break; sleep 0.1; done
[ -d "$work/game/Patches/Backup" ] || fail "the remembered directory is not the one served"
echo "asked once, remembered $(cat "$work/config/ostrevan/game-directory")"
