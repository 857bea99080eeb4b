#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts Ostrevan with
# GAME_DIR (the game client's directory) as its current directory; further arguments go to
# the program (for example --language de). Without GAME_DIR it makes a demo game directory
# once (synthetic client files and a sample patch set) and starts there; with OSTV_DEMO_UOP=1
# the demo is a current install (map and multis in UOP containers), in demo-uop.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

game=
if [ $# -ge 1 ] && [ "${1#-}" = "$1" ]; then
  [ -d "$1" ] || { echo "No such directory: $1" >&2; exit 1; }
  game="$(cd "$1" && pwd)"
  shift
fi

cd "$here"
tools/ensure-packages.sh
cmake --preset release >/dev/null
cmake --build --preset release

exe="$here/build/release/bin/ostrevan"
mkclient="$here/build/release/bin/ostv-mkclient"

uop=()
[ "${OSTV_DEMO_UOP:-0}" = 1 ] && uop=(--uop)
if [ -z "$game" ]; then
  game="${XDG_DATA_HOME:-$HOME/.local/share}/ostrevan/demo${uop:+-uop}"
  if [ ! -f "$game/.ostrevan-demo" ]; then
    echo "Making a demo game directory in $game"
    echo "(synthetic data files and a placeholder uo.exe: not the real game)"
    work="$game.new"
    rm -rf "$work"
    mkdir -p "$work"
    "$mkclient" client "$work" "${uop[@]}"
    "$mkclient" patchset "$work" Sample --tag sample-1 "${uop[@]}"
    printf 'Placeholder for the game client: not a program.\r\n' >"$work/uo.exe"
    printf 'LoginServer=login.example.com,7775\r\n' >"$work/login.cfg"
    printf 'AcctID=\r\nWindowMode=on\r\n' >"$work/uo.cfg"
    # Two profiles: the sample patch set, and the original files ("<OSI>"). The client is not
    # started (RunClient=0); "qrz|" is the stored form of the password "demo".
    printf '%s\r\n' \
      '[Custom]' 'RunClient=0' \
      '[Clients]' \
      'Client#0Account=demo' 'Client#0Client=uo.exe' 'Client#0Patch=SAMPLE' \
      'Client#0Shard=Sample shard' 'Client#0IP=' 'Client#0PW=qrz|' \
      'Client#1Account=demo' 'Client#1Client=uo.exe' 'Client#1Patch=<OSI>' \
      'Client#1Shard=Original files' 'Client#1IP=127.0.0.1,2593' 'Client#1PW=qrz|' \
      >"$work/ostv.ini"
    chmod 600 "$work/ostv.ini"
    touch "$work/.ostrevan-demo"
    rm -rf "$game"
    mv "$work" "$game"
  fi
fi

cd "$game"
if [ -z "${DISPLAY:-}" ]; then
  echo "There is no display (DISPLAY is not set): starting Ostrevan under xvfb-run, where its window cannot be seen."
  exec xvfb-run -a "$exe" "$@"
fi
exec "$exe" "$@"
