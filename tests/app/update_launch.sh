#!/usr/bin/env bash
# The real program's update against a loopback web server: an information file or an archive
# answered with an error status stops the launch with status 1 and keeps nothing of the page;
# a launch killed while it moves an archive's files in is undone by the next launch, which
# then leaves exactly the archive's files.
# usage: update_launch.sh OSTREVAN WORKDIR
set -euo pipefail
exe=$1 work=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
unset DISPLAY QT_QPA_PLATFORM WAYLAND_DISPLAY

rm -rf "$work"
game=$work/game www=$work/www
mkdir -p "$game/Patches/Backup" "$www"
printf 'placeholder, not a program\r\n' >"$game/uo.exe"
printf '[Custom]\r\nWriteLogin=0\r\nWriteConfig=0\r\nRunClient=0\r\n[Clients]\r\nClient#0Patch=SET\r\nClient#0Shard=Set\r\n' \
  >"$game/ostv.ini"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(cd "$www" && exec python3 -m http.server --bind 127.0.0.1 "$port") >"$work/http.log" 2>&1 &
server=$!
launch=
trap 'kill $server ${launch:-} 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  python3 -c 'import socket,sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1)' "$port" 2>/dev/null && break
  sleep 0.1
done
url=http://127.0.0.1:$port

set_file() {  # installed versions 0, updates from $1
  printf '[AutoUpdate]\r\nAutoUpdate=1\r\nInfo=%s/%s\r\nVersion=0\r\nBaseVersion=0\r\n' "$url" "$1" >"$game/Patches/SET.ini"
}
status_of() { set +e; "$@" >"$work/out" 2>"$work/err"; local s=$?; set -e; echo $s; }
patches() { (cd "$game/Patches" && ls -A); }

# Error statuses: failures with the status in the message box, nothing of the page kept.
set_file missing.inf
[ "$(status_of "$exe" --game-dir "$game" --launch 0)" = 1 ] || fail "a missing information file did not stop the launch"
grep -qF "answered $url/missing.inf with status 404" "$work/out" || fail "no status: $(cat "$work/out")"
[ "$(patches)" = $'Backup\nSET.ini' ] || fail "left in Patches: $(patches)"
printf '[AutoUpdate]\r\nVersion=1\r\nDatafile=%s/gone.zip\r\n' "$url" >"$www/SET.inf"
set_file SET.inf
[ "$(status_of "$exe" --game-dir "$game" --launch 0)" = 1 ] || fail "a missing archive did not stop the launch"
grep -qF "answered $url/gone.zip with status 404" "$work/out" || fail "no status: $(cat "$work/out")"
grep -q "Patch downloaded" "$work/out" && fail "an error page was reported as downloaded"
[ "$(patches)" = $'Backup\nSET.ini' ] || fail "left in Patches: $(patches)"

# Killed during the moves out of staging, then launched again.
entries=20000
python3 - "$www/big.zip" "$entries" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    for i in range(int(sys.argv[2])):
        z.writestr("SET_%d.pch" % i, "new %d" % i)
PY
printf '[AutoUpdate]\r\nVersion=2\r\nDatafile=%s/big.zip\r\n' "$url" >"$www/SET.inf"
journal=$game/Patches/.ostv-moves.journal
killed=
for attempt in 1 2 3 4 5; do
  set_file SET.inf
  rm -f "$game"/Patches/SET_*.pch
  for i in 0 2 4 6 8; do printf old >"$game/Patches/SET_$i.pch"; done
  "$exe" --game-dir "$game" --launch 0 >/dev/null 2>&1 &
  launch=$!
  for _ in $(seq 12000); do
    if [ -e "$journal" ]; then
      [ "$(cat "$game/Patches/SET_0.pch")" = "new 0" ] && break
    else
      sleep 0.005
    fi
    kill -0 $launch 2>/dev/null || break
  done
  kill -9 $launch 2>/dev/null || true
  wait $launch 2>/dev/null || true
  launch=
  if [ -e "$journal" ] && [ "$(cat "$game/Patches/SET_0.pch")" = "new 0" ]; then killed=1; break; fi
done
[ -n "$killed" ] || fail "no launch was killed half-way through its moves"
[ "$(status_of "$exe" --game-dir "$game" --launch 0)" = 0 ] || fail "the launch after the kill: $(cat "$work/out" "$work/err")"
grep -q "cut off while unpacking has been undone" "$work/out" || fail "no word of the rollback: $(head "$work/out")"
expected=$( (echo Backup; echo SET.ini; for i in $(seq 0 $((entries - 1))); do echo "SET_$i.pch"; done) | sort)
[ "$(patches | sort)" = "$expected" ] || fail "not the archive's files: $(diff <(patches | sort) <(echo "$expected") | head)"
for i in 0 1 2 8 $((entries - 1)); do
  [ "$(cat "$game/Patches/SET_$i.pch")" = "new $i" ] || fail "SET_$i.pch: $(cat "$game/Patches/SET_$i.pch")"
done
grep -q "^Version=2"$'\r'"\$" "$game/Patches/SET.ini" || fail "version not recorded: $(cat -A "$game/Patches/SET.ini")"

rm -rf "$game"
echo "update launch passed"
