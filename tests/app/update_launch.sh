#!/usr/bin/env bash
# The real program's update against a loopback web server: an information file or an archive
# answered with an error status stops the launch with status 1 and keeps nothing of the page;
# a pinned set's files are held to the list its signed information file gives; a launch
# killed while it moves an archive's files in is undone by the next launch, which then leaves
# exactly the archive's files.
# usage: update_launch.sh OSTREVAN WORKDIR
set -euo pipefail
exe=$1 work=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
unset DISPLAY QT_QPA_PLATFORM WAYLAND_DISPLAY

rm -rf "$work"
game=$work/game www=$work/www
mkdir -p "$game/Patches/Backup" "$www"
printf 'placeholder, not a program\r\n' >"$game/uo.exe"
printf '[Custom]\r\nWriteLogin=0\r\nWriteConfig=0\r\nRunClient=0\r\n[Clients]\r\nClient#0Patch=SET\r\nClient#0Shard=Set\r\nClient#1Patch=PIN\r\nClient#1Shard=Pinned\r\n' \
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

# A signed set that lists its files, as `ostv-mkpatch publish --sign` makes one.
openssl genpkey -algorithm ed25519 -out "$work/sign.pem" 2>/dev/null
public_key=$(openssl pkey -in "$work/sign.pem" -pubout -outform DER | tail -c 32 | od -An -tx1 | tr -d ' \n')
printf '[Custom]\r\nShardName=Pinned\r\n[AutoUpdate]\r\nAutoUpdate=1\r\nInfo=%s/PIN.inf\r\nBaseVersion=0\r\nVersion=0\r\n' "$url" \
  >"$work/PIN.ini"
printf 'the signed notes' >"$work/PIN_notes.txt"
(cd "$work" && python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1], "w"); [z.write(f) for f in sys.argv[2:]]' \
  "$www/pin.zip" PIN.ini PIN_notes.txt)
sha() { sha256sum "$1" | cut -d' ' -f1; }
printf '[AutoUpdate]\r\nVersion=1\r\nDatafile=%s/pin.zip\r\nPublicKey=%s\r\n[SetFiles]\r\nPIN.ini=%s\r\nPIN_notes.txt=%s\r\n' \
  "$url" "$public_key" "$(sha "$work/PIN.ini")" "$(sha "$work/PIN_notes.txt")" >"$www/PIN.inf"
openssl pkeyutl -sign -rawin -inkey "$work/sign.pem" -in "$www/PIN.inf" -out "$www/PIN.inf.sig"
cp "$work/PIN.ini" "$game/Patches/PIN.ini"  # what the shard gives a new player
[ "$(status_of "$exe" --game-dir "$game" --launch 1)" = 0 ] || fail "the signed set: $(cat "$work/out" "$work/err")"
(cd "$game/Patches" && sha256sum --quiet -c Verified/PIN.sha256) || fail "the kept list does not hold"
# Changed by hand: the update fetches the set again.
printf 'planted' >"$game/Patches/PIN_notes.txt"
[ "$(status_of "$exe" --game-dir "$game" --launch 1)" = 0 ] || fail "not healed: $(cat "$work/out" "$work/err")"
grep -q "Fetching the whole set again" "$work/out" || fail "not fetched again: $(cat "$work/out")"
cmp -s "$game/Patches/PIN_notes.txt" "$work/PIN_notes.txt" || fail "the planted file stayed"
# A planted set file that turns the update off and names another server: the launch stops.
printf '[Custom]\r\nShardName=Pinned\r\nIP=evil.example,2593\r\n' >"$game/Patches/PIN.ini"
[ "$(status_of "$exe" --game-dir "$game" --launch 1)" = 1 ] || fail "the planted set file was launched"
grep -q "^Not the verified files of the patch set PIN: .*PIN.ini has the SHA-256" "$work/out" ||
  fail "no message naming the file: $(cat "$work/out")"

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
expected=$( (echo Backup; echo PIN.ini; echo PIN_notes.txt; echo SET.ini; echo Verified; for i in $(seq 0 $((entries - 1))); do echo "SET_$i.pch"; done) | sort)
[ "$(patches | sort)" = "$expected" ] || fail "not the archive's files: $(diff <(patches | sort) <(echo "$expected") | head)"
for i in 0 1 2 8 $((entries - 1)); do
  [ "$(cat "$game/Patches/SET_$i.pch")" = "new $i" ] || fail "SET_$i.pch: $(cat "$game/Patches/SET_$i.pch")"
done
grep -q "^Version=2"$'\r'"\$" "$game/Patches/SET.ini" || fail "version not recorded: $(cat -A "$game/Patches/SET.ini")"

rm -rf "$game"
echo "update launch passed"
