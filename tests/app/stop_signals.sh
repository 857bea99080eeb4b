#!/usr/bin/env bash
# Stop signals and a reader that goes away, on the real program: SIGTERM during an update
# download stops the launch with the part and its validator kept, no other file left and
# the lock gone; the next launch fetches the rest and installs the exact files. A launch
# whose output is cut off by `head -1` still runs to its end.
# usage: stop_signals.sh OSTREVAN OSTV-MKCLIENT EDGE_SERVER WORKDIR
set -euo pipefail
exe=$1 mkclient=$2 edge=$3 work=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
unset DISPLAY QT_QPA_PLATFORM WAYLAND_DISPLAY
source "$(dirname "$0")/../support/end_to_end_game.sh"

rm -rf "$work"
game=$work/game set=$work/set/Patches www=$work/www
mkdir -p "$game" "$www"
"$mkclient" client "$game" --seed 7 >/dev/null
"$mkclient" patchset "$work/set" Sample --seed 7 --tag sig-1 >/dev/null
e2e_prepare_game "$game"
mkdir -p "$game/Patches/Backup"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 "$edge" "$port" --www "$www" 2>"$work/server.log" &
server=$!
launch=
cleanup() {
  [ -n "$launch" ] && kill "$launch" 2>/dev/null || true
  kill "$server" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

# The set's archive, which stalls half-way when fetched whole; the player has only the set
# file with the update keys.
update_keys=$'[AutoUpdate]\r\nAutoUpdate=1\r\nInfo=http://127.0.0.1:'"$port"$'/files/sample.inf\r\n'
printf '%s' "$update_keys" >>"$set/Sample.ini"
(cd "$set" && zip -q -X "$www/sample.zip" Sample*)
half=$(($(stat -c %s "$www/sample.zip") / 2))
printf '[AutoUpdate]\r\nVersion=1\r\nDatafile=http://127.0.0.1:%s/stall/%s/sample.zip\r\n' "$port" "$half" >"$www/sample.inf"
printf '%s' "$update_keys" >"$game/Patches/Sample.ini"
tree() { (cd "$game" && find . -mindepth 1 | sort); }
before=$(tree)

# SIGTERM while the archive comes in.
part=$game/Patches/ostvupdt.zip.part
"$exe" --game-dir "$game" --launch 0 >"$work/out" 2>"$work/err" &
launch=$!
# The server sends the first half at once and then waits.
for _ in $(seq 600); do grep -q "GET /stall/" "$work/server.log" && break; sleep 0.1; done
grep -q "GET /stall/" "$work/server.log" || fail "the download did not get under way: $(cat "$work/out")"
sleep 2
kill -TERM "$launch"
set +e; wait "$launch"; status=$?; set -e
launch=
[ "$status" = 1 ] || fail "status $status after SIGTERM: $(cat "$work/err")"
grep -q "stopped" "$work/err" || fail "no word of the stop: $(cat "$work/err")"
[ "$(stat -c %s "$part")" = "$half" ] || fail "the part holds $(stat -c %s "$part") bytes, not the $half received"
[ "$(tree)" = "$(printf '%s\n' "$before" ./Patches/ostvupdt.zip.part ./Patches/ostvupdt.zip.part.etag | sort)" ] ||
  fail "after SIGTERM: $(diff <(echo "$before") <(tree))"
grep -q "The game files are ready" "$work/out" && fail "the stopped launch went on"

# The next launch asks for the rest and installs exactly the set's files.
"$exe" --game-dir "$game" --launch 0 >"$work/out" 2>"$work/err" || fail "the launch after the stop: $(cat "$work/err")"
grep -q "^range bytes=[1-9][0-9]*- " "$work/server.log" || fail "the rest was not asked for: $(cat "$work/server.log")"
for f in "$set"/Sample_*; do
  cmp -s "$f" "$game/Patches/${f##*/}" || fail "${f##*/} is not the published file"
done
grep -q "^Version=1"$'\r'"\$" "$game/Patches/Sample.ini" || fail "the update was not recorded"
extra=$(cd "$set" && for f in Sample_*; do echo "./Patches/$f"; done
        for f in "${e2e_files[@]}"; do echo "./Patches/Backup/$f"; done)
[ "$(tree)" = "$(printf '%s\n' "$before" "$extra" | sort)" ] || fail "files left over: $(diff <(echo "$before") <(tree))"
e2e_check_launched "$game" sig-1

# A reader that goes away after the first line ends the printing, not the launch: the
# "<OSI>" profile's restore runs to its end.
printf '\n' | "$exe" --game-dir "$game" --add-profile --shard Original --address 127.0.0.1,2593 >/dev/null
set +e
"$exe" --game-dir "$game" --launch 1 2>"$work/err" | head -1 >"$work/first"
status=${PIPESTATUS[0]}
set -e
[ "$status" = 0 ] || fail "the launch behind head -1 ended with status $status: $(cat "$work/err")"
[ "$(wc -l <"$work/first")" = 1 ] || fail "head got: $(cat "$work/first")"
for f in "${e2e_files[@]}"; do cmp -s "$game/$f" "$game/Patches/Backup/$f" || fail "$f was not restored"; done
grep -q "^LoginServer=127.0.0.1,2593"$'\r'"\$" "$game/login.cfg" || fail "login.cfg: $(cat -A "$game/login.cfg")"

rm -rf "$game" "$work/set"
echo "stop signals passed"
