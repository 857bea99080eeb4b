#!/usr/bin/env bash
# ClassicUO profiles through the real program on a generated full-size game directory, with a
# stand-in ClassicUO that records how it was started: the dry run names the copies, the files
# and the start; the launch starts the stand-in natively in its own folder on copies that are
# byte for byte what an in-place launch of the same set makes, and leaves the game directory's
# data files, login.cfg and uo.cfg as they were; a second launch writes nothing. LAYOUT "uop"
# makes a current install (the map and the multis in UOP containers), "mul" an older one.
# usage: classicuo.sh OSTREVAN OSTV-MKCLIENT STANDIN WORKDIR LAYOUT
set -euo pipefail
exe=$1 mkclient=$2 standin=$3 work=$4 layout=$5
fail() { echo "FAIL: $*" >&2; exit 1; }
unset DISPLAY QT_QPA_PLATFORM WAYLAND_DISPLAY

rm -rf "$work"
game=$work/game ref=$work/reference cuo=$work/ClassicUO
if [ "$layout" = uop ]; then
  uop=--uop map=map0LegacyMUL.uop overridden=5
else
  uop= map=map0.mul overridden=6
fi
for dir in "$game" "$ref"; do
  mkdir -p "$dir/Patches/Backup"
  "$mkclient" client "$dir" --seed 5 $uop >/dev/null
  "$mkclient" patchset "$dir" Sample --seed 5 --tag cuo-1 $uop >/dev/null
  printf 'placeholder, not a program\r\n' >"$dir/uo.exe"
  printf 'LoginServer=old.example.com,7775\r\n' >"$dir/login.cfg"
  printf 'WindowMode=on\r\n' >"$dir/uo.cfg"
done
mkdir -p "$cuo"
cp "$standin" "$cuo/ClassicUO"
printf '{\n  "clientversion": "7.0.15.1",\n  "plugins": ["./Assistant/Razor.dll"]\n}\n' >"$cuo/settings.json"
profile='Client#0Account=player\r\nClient#0Patch=SAMPLE\r\nClient#0Shard=Sample shard\r\nClient#0IP=\r\nClient#0PW=nop\r\n'
printf "[Clients]\r\nClient#0Client=$cuo/ClassicUO\r\n$profile" >"$game/ostv.ini"
printf "[Custom]\r\nRunClient=0\r\n[Clients]\r\nClient#0Client=uo.exe\r\n$profile" >"$ref/ostv.ini"
game_files() { (cd "$game" && find . -maxdepth 1 -type f ! -name ostv.ini ! -name ostv.lock -exec sha256sum {} + | sort); }
before=$(game_files)
# The lock file comes and goes with each launch, and with it the time of the folder it lies in.
snapshot() { (cd "$game" && find . -mindepth 1 ! -name ostv.lock -printf '%p %s %T@\n' | sort); }
status_of() { set +e; "$@" >"$work/out" 2>"$work/err"; local s=$?; set -e; echo $s; }

# The dry run says where the copies go and how ClassicUO starts, and writes nothing.
dry_before=$(snapshot)
[ "$(status_of "$exe" --game-dir "$game" --launch 0 --dry-run)" = 0 ] || fail "dry run: $(cat "$work/err")"
[ "$(snapshot)" = "$dry_before" ] || fail "the dry run changed files"
for line in "ClassicUO: the patched copies are kept in Patches/Shards/SAMPLE" \
            "ClassicUO settings Patches/ClassicUO/Profile0.settings.json: ip \"127.0.0.1\", port 2593" \
            "ClassicUO override Patches/ClassicUO/Profile0.uofiles.txt: $map from Patches/Shards/SAMPLE/$map" \
            "Client: would start ClassicUO: $cuo/ClassicUO -settings $game/Patches/ClassicUO/Profile0.settings.json"; do
  grep -qF "$line" "$work/out" || fail "the dry run does not say \"$line\": $(cat "$work/out")"
done
grep -q "login.cfg:\|uo.cfg:" "$work/out" && fail "the dry run would write login.cfg or uo.cfg: $(cat "$work/out")"

# The launch: ClassicUO started in its folder on the copies; the game directory untouched.
[ "$(status_of "$exe" --game-dir "$game" --launch 0)" = 0 ] || fail "launch: $(cat "$work/err")"
grep -qF "ClassicUO: $cuo/ClassicUO -settings" "$work/out" || fail "the start is not shown: $(cat "$work/out")"
record=$cuo/started-Profile0.settings.json.txt
for _ in $(seq 200); do [ -f "$record" ] && break; sleep 0.1; done
[ -f "$record" ] || fail "the stand-in was not started"
[ "$(sed -n 1p "$record")" = "$cuo" ] || fail "not started in its folder: $(sed -n 1p "$record")"
[ "$(sed -n 2,6p "$record")" = "4
-settings
$game/Patches/ClassicUO/Profile0.settings.json
-uofilesoverride
$game/Patches/ClassicUO/Profile0.uofiles.txt" ] || fail "arguments: $(sed -n 2,6p "$record")"
grep -q '"plugins"' "$record" || fail "the player's settings were not kept: $(cat "$record")"
[ "$(game_files)" = "$before" ] || fail "the game directory's files changed"
grep -q "^PS" "$game/ostv.ini" && fail "the game directory's state tags changed"

# The in-place launch of the same set in the reference directory gives the same bytes.
"$exe" --game-dir "$ref" --launch 0 >/dev/null || fail "the in-place launch failed"
overrides=$game/Patches/ClassicUO/Profile0.uofiles.txt
[ "$(grep -c = "$overrides")" = "$overridden" ] || fail "override file: $(cat "$overrides")"
grep -qx "${map,,}=$game/Patches/Shards/SAMPLE/$map" "$overrides" || fail "no copy of $map: $(cat "$overrides")"
while IFS='=' read -r name path; do
  case $name in ';'*) continue ;; esac
  [ -f "$path" ] || fail "$name: no file $path"
  cmp -s "$path" "$ref/$(basename "$path")" || fail "$name: the copy differs from the in-place launch's file"
done <"$overrides"

# A second launch finds everything in place and writes nothing.
rm "$record"
again_before=$(snapshot)
[ "$(status_of "$exe" --game-dir "$game" --launch 0)" = 0 ] || fail "second launch: $(cat "$work/err")"
for _ in $(seq 200); do [ -f "$record" ] && break; sleep 0.1; done
[ -f "$record" ] || fail "the stand-in was not started again"
[ "$(snapshot)" = "$again_before" ] || fail "the second launch wrote: $(diff <(echo "$again_before") <(snapshot) | head)"

rm -rf "$work"
echo "ClassicUO launch ($layout) passed"
