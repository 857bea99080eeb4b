#!/usr/bin/env bash
# The command line of the real program, without a display: --list, --dry-run (which must
# change nothing, not even a time stamp, and name what the launch then does), --launch by
# number and by name, the exit statuses, --language, a launch refused while another
# process holds the game directory, a set that lacks a group's files, and profiles added
# and removed from a script.
# usage: command_line.sh OSTREVAN OSTV-MKCLIENT WORKDIR
set -euo pipefail
exe=$1 mkclient=$2 work=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
unset DISPLAY QT_QPA_PLATFORM WAYLAND_DISPLAY

rm -rf "$work"
game=$work/game
mkdir -p "$game"
"$mkclient" client "$game" --seed 5 >/dev/null
"$mkclient" patchset "$game" Sample --seed 5 --tag cli-1 >/dev/null
printf 'placeholder, not a program\r\n' >"$game/uo.exe"
printf 'LoginServer=old.example.com,7775\r\n' >"$game/login.cfg"
printf 'WindowMode=on\r\n' >"$game/uo.cfg"
mkdir -p "$game/Patches/Backup"
# Profile 1's shard name holds a letter outside ASCII, stored in Windows-1252 ("é" is 0xE9).
printf '[Custom]\r\nRunClient=0\r\n[Clients]\r\nClient#0Account=player\r\nClient#0Client=uo.exe\r\nClient#0Patch=SAMPLE\r\nClient#0Shard=Sample shard\r\nClient#0IP=\r\nClient#0PW=nop\r\nClient#1Account=other\r\nClient#1Client=uo.exe\r\nClient#1Patch=<OSI>\r\nClient#1Shard=Caf\xe9 Shard\r\nClient#1IP=127.0.0.1,2593\r\nClient#1PW=\r\nClient#2Account=x\r\nClient#2Client=uo.exe\r\nClient#2Patch=<OSI>\r\nClient#2Shard=Twin\r\nClient#2IP=\r\nClient#2PW=\r\nClient#3Account=y\r\nClient#3Client=uo.exe\r\nClient#3Patch=<OSI>\r\nClient#3Shard=twin\r\nClient#3IP=\r\nClient#3PW=\r\n' >"$game/ostv.ini"

# --list: one line per profile, in UTF-8.
expected=$'0\tSample shard\tSAMPLE\n1\tCafé Shard\t<OSI>\n2\tTwin\t<OSI>\n3\ttwin\t<OSI>'
[ "$("$exe" --game-dir "$game" --list)" = "$expected" ] || fail "--list: $("$exe" --game-dir "$game" --list | cat -A)"

# Usage errors: status 2, and nothing changes.
snapshot() { (cd "$game" && find . -printf '%p %s %T@\n' | sort && find . -type f -exec sha256sum {} + | sort); }
before=$(snapshot)
status_of() { set +e; "$@" >"$work/out" 2>"$work/err"; local s=$?; set -e; echo $s; }
[ "$(status_of "$exe" --no-such-option)" = 2 ] || fail "an unknown option is no usage error"
[ "$(status_of "$exe" --game-dir "$game" --launch 9)" = 2 ] || fail "an unknown profile number is no usage error"
[ "$(status_of "$exe" --game-dir "$game" --launch Nobody)" = 2 ] || fail "an unknown name is no usage error"
[ "$(status_of "$exe" --game-dir "$game" --launch TWIN)" = 2 ] || fail "a name of two profiles is no usage error"
grep -q "more than one profile" "$work/err" || fail "the ambiguous name is not explained: $(cat "$work/err")"
[ "$(status_of "$exe" --game-dir "$work/missing" --list)" = 2 ] || fail "a missing directory is no usage error"
[ "$(status_of "$exe" --game-dir "$game" --language xx --launch 0)" = 2 ] || fail "a missing language pack is no usage error"
grep -q "no language pack" "$work/err" || fail "the missing pack is not explained: $(cat "$work/err")"

# The dry run writes nothing at all and names the decisions.
[ "$(status_of "$exe" --game-dir "$game" --launch 0 --dry-run)" = 0 ] || fail "dry run: $(cat "$work/err")"
cp "$work/out" "$work/dry-run.txt"
[ "$(snapshot)" = "$before" ] || fail "something changed: $(diff <(echo "$before") <(snapshot) | head)"
for line in "Update: none" \
            "Backup: statics0.mul would be saved as Patches/Backup/statics0.mul" \
            "Backup: verdata.mul would be saved as Patches/Backup/verdata.mul" \
            "login.cfg: LoginServer=" "uo.cfg: AcctID=player" \
            "uo.cfg: AcctPassword=(the stored password, not shown)" "Client: not started (RunClient=0)"; do
  grep -qF "$line" "$work/dry-run.txt" || fail "the dry run does not say \"$line\": $(cat "$work/dry-run.txt")"
done
for group in statics map multi verdata; do
  grep -q "^$group: installed from Patches/SAMPLE_.* (state \"0\" -> \"cli-1\")$" "$work/dry-run.txt" ||
    fail "the dry run does not install $group: $(cat "$work/dry-run.txt")"
done
grep -q nop "$work/dry-run.txt" && fail "the dry run shows the stored password"

# A launch while another process holds the game directory: refused, nothing changes.
flock -o "$game/ostv.lock" sleep 30 &
holder=$!
trap 'kill $holder 2>/dev/null || true' EXIT
# Held once a try of our own is refused.
for _ in $(seq 300); do flock -n "$game/ostv.lock" true 2>/dev/null || break; sleep 0.1; done
flock -n "$game/ostv.lock" true 2>/dev/null && fail "the other process did not take the lock"
before_lock=$(snapshot)
[ "$(status_of "$exe" --game-dir "$game" --launch 0)" = 1 ] || fail "a launch beside a held lock did not stop"
grep -q "Another Ostrevan is preparing the game client" "$work/out" || fail "no clear message: $(cat "$work/out")"
[ "$(snapshot)" = "$before_lock" ] || fail "the refused launch changed files"
kill $holder; wait $holder 2>/dev/null || true
trap - EXIT

# The launch by name (letter case ignored) takes what the dry run said.
[ "$(status_of "$exe" --game-dir "$game" --launch "SAMPLE SHARD")" = 0 ] || fail "launch: $(cat "$work/err")"
grep -qx "The game files are ready" "$work/out" || fail "the message box lines are not printed: $(cat "$work/out")"
for tag in PSStatic PSMap PSMulti PSVerdata; do
  grep -q "^$tag=cli-1"$'\r'"\$" "$game/ostv.ini" || fail "$tag is not the patch set's tag"
done
for f in statics0.mul verdata.mul; do [ -f "$game/Patches/Backup/$f" ] || fail "no backup of $f"; done
[ "$(cat "$game/uo.cfg")" = $'WindowMode=on\r\nAcctID=player\r\nRememberAcctPW=on\r\nAcctPassword=nop\r' ] ||
  fail "uo.cfg: $(cat -A "$game/uo.cfg")"
"$exe" --game-dir "$game" --launch 0 --dry-run >"$work/again.txt"
[ "$(grep -c ': left as it is (state "cli-1")$' "$work/again.txt")" = 4 ] || fail "after the launch: $(cat "$work/again.txt")"

# By a name outside ASCII, in German: the "<OSI>" profile restores every group.
[ "$(status_of "$exe" --game-dir "$game" --language de --launch "CAFÉ shard")" = 0 ] || fail "launch: $(cat "$work/err")"
grep -qx "Die Spieldateien sind bereit" "$work/out" || fail "not in German: $(cat "$work/out")"
for f in staidx0.mul statics0.mul map0.mul multi.idx multi.mul verdata.mul; do
  cmp -s "$game/$f" "$game/Patches/Backup/$f" || fail "$f was not restored"
done
grep -q "^LoginServer=127.0.0.1,2593"$'\r'"\$" "$game/login.cfg" || fail "login.cfg: $(cat -A "$game/login.cfg")"

# A set whose map patch file is missing (and has no base file) stops the launch and records
# no tag; once the file is there, the next launch installs it.
mv "$game/Patches/Sample_map0.pch" "$work/map0.pch"
[ "$(status_of "$exe" --game-dir "$game" --launch 0 --dry-run)" = 1 ] || fail "the dry run did not foresee the stop"
grep -q '^map: would fail, the state staying "0": .*SAMPLE_map0.pch, SAMPLE_map0.org missing' "$work/out" ||
  fail "dry run: $(cat "$work/out")"
[ "$(status_of "$exe" --game-dir "$game" --launch 0)" = 1 ] || fail "a launch without the map patch did not stop"
grep -q "The map files cannot be installed: SAMPLE_map0.pch, SAMPLE_map0.org missing" "$work/out" ||
  fail "the missing file is not named: $(cat "$work/out")"
grep -q "The game files are ready" "$work/out" && fail "a launch without the map patch reports success"
grep -q "^PSMap=0"$'\r'"\$" "$game/ostv.ini" || fail "the map's tag was recorded: $(grep PSMap "$game/ostv.ini")"
cmp -s "$game/map0.mul" "$game/Patches/Backup/map0.mul" || fail "map0.mul changed"
mv "$work/map0.pch" "$game/Patches/Sample_map0.pch"
[ "$(status_of "$exe" --game-dir "$game" --launch 0)" = 0 ] || fail "the launch with the files: $(cat "$work/out")"
for tag in PSStatic PSMap PSMulti PSVerdata; do
  grep -q "^$tag=cli-1"$'\r'"\$" "$game/ostv.ini" || fail "$tag is not installed once the files are there"
done
cmp -s "$game/map0.mul" "$game/Patches/Backup/map0.mul" && fail "the map was not installed"

# An error box ends the launch with status 1, its text on standard error; the dry run
# foresees it.
rm "$game/login.cfg"
[ "$(status_of "$exe" --game-dir "$game" --launch 1 --dry-run)" = 1 ] || fail "the dry run did not foresee the error"
grep -q '^The launch would end with the error "Cannot open file .*login.cfg."$' "$work/out" || fail "dry run: $(cat "$work/out")"
[ "$(status_of "$exe" --game-dir "$game" --launch 1)" = 1 ] || fail "the error did not stop the launch"
grep -q "^Cannot open file .*login.cfg\.$" "$work/err" || fail "error text: $(cat "$work/err")"

# Profiles from a script, with the configuration dialog's rules; the password is the first
# line of standard input ("abc" is stored as "nop").
ini_before=$(cat "$game/ostv.ini")
add() { set +e; printf '%s\n' "$1" | "$exe" --game-dir "$game" --add-profile "${@:2}" >"$work/out" 2>"$work/err"; local s=$?; set -e; echo $s; }
[ "$(add abc --patch-set SAMPLE --account acct --client uo.exe)" = 0 ] || fail "--add-profile: $(cat "$work/err")"
[ "$(cat "$work/out")" = $'4\tSynthetic Sample\tSAMPLE' ] || fail "the new profile: $(cat "$work/out")"
for line in Client#4Account=acct Client#4Client=uo.exe Client#4Patch=SAMPLE "Client#4Shard=Synthetic Sample" \
            Client#4IP=127.0.0.1,2593 Client#4PW=nop; do
  grep -qxF "$line"$'\r' "$game/ostv.ini" || fail "ostv.ini lacks $line: $(cat -A "$game/ostv.ini")"
done
[ "$(add abc --shard "Neu Café" --address 10.0.0.1,2593)" = 0 ] || fail "an <OSI> profile: $(cat "$work/err")"
[ "$(cat "$work/out")" = $'5\tNeu Café\t<OSI>' ] || fail "the <OSI> profile: $(cat "$work/out")"
grep -q $'^Client#5Shard=Neu Caf\xe9\r$' "$game/ostv.ini" || fail "the shard is not stored in Windows-1252"
added=$(cat "$game/ostv.ini")
for refused in "2 --patch-set SAMPLE --address 10.0.0.1,2593 --shard X:gives the server address" \
               "2 --patch-set NOPE --shard X:no patch set \"NOPE\" in Patches; there are <OSI>, SAMPLE" \
               "2 --account acct:needs a shard name" \
               "1 --shard X --password-in-stdin-of:cannot be stored" \
               "2 --shard X --address ☃:--address holds characters"; do
  args=${refused%%:*} why=${refused#*:}
  status=${args%% *} args=${args#* }
  password=abc
  [[ $args == *--password-in-stdin-of ]] && { args=${args% --password-in-stdin-of}; password=$'x\xc3\xb3x'; }
  # shellcheck disable=SC2086
  [ "$(add "$password" $args)" = "$status" ] || fail "--add-profile $args was not refused with $status: $(cat "$work/err")"
  grep -qF -- "$why" "$work/err" || fail "--add-profile $args: $(cat "$work/err")"
  [ "$(cat "$game/ostv.ini")" = "$added" ] || fail "the refused --add-profile $args changed ostv.ini"
done
[ "$(status_of "$exe" --game-dir "$game" --shard X)" = 2 ] || fail "a field without --add-profile is no usage error"
[ "$(status_of "$exe" --game-dir "$game" --remove-profile "neu café")" = 0 ] || fail "--remove-profile: $(cat "$work/err")"
[ "$(status_of "$exe" --game-dir "$game" --remove-profile 4)" = 0 ] || fail "--remove-profile: $(cat "$work/err")"
[ "$(cat "$game/ostv.ini")" = "$ini_before" ] || fail "adding and removing: $(diff <(echo "$ini_before") "$game/ostv.ini")"
# At most 30 profiles, as the dialog.
cp "$game/ostv.ini" "$work/ostv.ini.saved"
for n in $(seq 4 29); do
  printf 'Client#%sAccount=\r\nClient#%sClient=\r\nClient#%sPatch=<OSI>\r\nClient#%sShard=S%s\r\n' $n $n $n $n $n >>"$game/ostv.ini"
done
full=$(cat "$game/ostv.ini")
[ "$(add abc --shard X)" = 1 ] || fail "a 31st profile was not refused"
grep -q "no more than 30 profiles" "$work/err" || fail "the 31st: $(cat "$work/err")"
[ "$(cat "$game/ostv.ini")" = "$full" ] || fail "the refused 31st profile changed ostv.ini"
cp "$work/ostv.ini.saved" "$game/ostv.ini"

rm -rf "$game"
echo "command line passed"
