#!/usr/bin/env bash
# Whole files end to end with the real programs on a full-size client: ostv-mkpatch create
# finds a changed hues.mul and a new file, check passes, publish packs them, and a launch
# with the auto-update (from python3 -m http.server on 127.0.0.1) gives the modified
# directory back byte for byte; a repeated launch copies nothing; "<OSI>" gives the original
# directory back.
# usage: whole_files.sh OSTREVAN OSTV-MKPATCH OSTV-MKCLIENT WORKDIR
set -euo pipefail
exe=$1 mkpatch=$2 mkclient=$3 work=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
unset DISPLAY QT_QPA_PLATFORM WAYLAND_DISPLAY

rm -rf "$work"
mkdir -p "$work/original" "$work/www"
"$mkclient" client "$work/original" --seed 11 >/dev/null
head -c 3686400 /dev/urandom >"$work/original/hues.mul"
head -c 100000 /dev/urandom >"$work/original/tiledata.mul"
cp -a "$work/original" "$work/modified"
head -c 3686417 /dev/urandom >"$work/modified/hues.mul"
head -c 6000000 /dev/urandom >"$work/modified/artLegacyMUL.uop"

"$mkpatch" create --original "$work/original" --modified "$work/modified" --name SHARD --out "$work/www" \
  --shard "Whole shard" --ip 127.0.0.1,2593 >"$work/create.txt"
grep -q "^whole file hues.mul: changed, shipped as SHARD_hues.mul" "$work/create.txt" || fail "create: $(cat "$work/create.txt")"
grep -q "^whole file artLegacyMUL.uop: new, shipped as SHARD_artLegacyMUL.uop" "$work/create.txt" ||
  fail "create: $(cat "$work/create.txt")"
grep -q "tiledata" "$work/create.txt" && fail "an unchanged file was shipped: $(cat "$work/create.txt")"
grep -q "^hues.mul.SHA256=$(sha256sum <"$work/modified/hues.mul" | cut -d' ' -f1)"$'\r'"\$" "$work/www/SHARD.ini" ||
  fail "SHARD.ini: $(cat "$work/www/SHARD.ini")"
"$mkpatch" check "$work/www" SHARD >"$work/check.txt" || fail "check: $(cat "$work/check.txt")"

# The set's directory is served; publish writes into a directory beside it.
mkdir -p "$work/set" && mv "$work/www"/* "$work/set/"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/www" >"$work/server.txt" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q "port" "$work/server.txt" && break; sleep 0.1; done
port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/server.txt" | head -1)
[ -n "$port" ] || fail "the web server did not start: $(cat "$work/server.txt")"
"$mkpatch" publish --set "$work/set" SHARD --out "$work/www" --base-url "http://127.0.0.1:$port" >"$work/publish.txt" ||
  fail "publish: $(cat "$work/publish.txt")"
python3 -c 'import sys, zipfile; sys.exit("SHARD_artLegacyMUL.uop" not in zipfile.ZipFile(sys.argv[1]).namelist())' \
  "$work/www/SHARD-base-1.zip" || fail "the base archive lacks the new file"

game=$work/game
cp -a "$work/original" "$game"
printf 'placeholder\r\n' >"$game/uo.exe"
printf 'LoginServer=old\r\n' >"$game/login.cfg"
printf 'AcctID=old\r\n' >"$game/uo.cfg"
mkdir -p "$game/Patches/Backup"
printf '[AutoUpdate]\r\nAutoUpdate=1\r\nInfo=http://127.0.0.1:%s/SHARD.inf\r\n' "$port" >"$game/Patches/SHARD.ini"
printf '[Custom]\r\nRunClient=0\r\n[Clients]\r\nClient#0Account=a\r\nClient#0Client=uo.exe\r\nClient#0Patch=SHARD\r\nClient#0Shard=Whole shard\r\nClient#0IP=\r\nClient#0PW=\r\nClient#1Account=a\r\nClient#1Client=uo.exe\r\nClient#1Patch=<OSI>\r\nClient#1Shard=Home\r\nClient#1IP=\r\nClient#1PW=\r\n' >"$game/ostv.ini"

same_as() {  # every file of $1 is in the game directory byte for byte, and nothing else of its kind
  local f
  for f in "$1"/*; do cmp -s "$f" "$game/$(basename "$f")" || fail "$(basename "$f") is not the one of $1"; done
}
"$exe" --game-dir "$game" --launch 0 >"$work/launch.txt" 2>&1 || fail "launch: $(cat "$work/launch.txt")"
same_as "$work/modified"
cmp -s "$game/Patches/Backup/hues.mul" "$work/original/hues.mul" || fail "the original hues.mul was not saved"

# Nothing is copied again, and the dry run says why.
before=$(stat -c '%y %i %n' "$game/hues.mul" "$game/artLegacyMUL.uop" | sort)
"$exe" --game-dir "$game" --launch 0 --dry-run >"$work/dry.txt" || fail "dry run: $(cat "$work/dry.txt")"
grep -q '^Files: hues.mul left as it is' "$work/dry.txt" || fail "dry run: $(cat "$work/dry.txt")"
"$exe" --game-dir "$game" --launch 0 >"$work/again.txt" 2>&1 || fail "launch: $(cat "$work/again.txt")"
[ "$(stat -c '%y %i %n' "$game/hues.mul" "$game/artLegacyMUL.uop" | sort)" = "$before" ] || fail "a repeated launch copied"

"$exe" --game-dir "$game" --launch 1 --dry-run >"$work/dry-osi.txt"
grep -q '^Files: hues.mul would be restored from Patches/Backup/hues.mul$' "$work/dry-osi.txt" || fail "$(cat "$work/dry-osi.txt")"
grep -q '^Files: artLegacyMUL.uop would be removed: the game had no such file$' "$work/dry-osi.txt" || fail "$(cat "$work/dry-osi.txt")"
"$exe" --game-dir "$game" --launch 1 >"$work/osi.txt" 2>&1 || fail "<OSI> launch: $(cat "$work/osi.txt")"
same_as "$work/original"
[ -e "$game/artLegacyMUL.uop" ] && fail "the added file was not removed"
grep -q '^File\.' "$game/ostv.ini" && fail "ostv.ini still records whole files: $(cat "$game/ostv.ini")"

kill $server; wait $server 2>/dev/null || true
trap - EXIT
rm -rf "$work"
echo "whole files passed"
