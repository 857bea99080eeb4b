#!/usr/bin/env bash
# A German player reads German throughout: under --language de no line of a launch, of its
# error box, of the dry run or of a command-line error is one the English run prints, and no
# placeholder is left unfilled. The same launches run in English on a twin game directory.
# usage: german.sh OSTREVAN OSTV-MKCLIENT WORKDIR
set -euo pipefail
exe=$1 mkclient=$2 work=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
unset DISPLAY QT_QPA_PLATFORM WAYLAND_DISPLAY

rm -rf "$work"
mkdir -p "$work"
for lang in en de; do
  game=$work/$lang
  mkdir -p "$game"
  "$mkclient" client "$game" --seed 9 >/dev/null
  "$mkclient" patchset "$game" Sample --seed 9 --tag de-1 >/dev/null
  printf 'placeholder, not a program\r\n' >"$game/uo.exe"
  printf 'LoginServer=old.example.com,7775\r\n' >"$game/login.cfg"
  printf 'WindowMode=on\r\n' >"$game/uo.cfg"
  printf '[Custom]\r\nRunClient=0\r\n[Clients]\r\nClient#0Account=player\r\nClient#0Client=uo.exe\r\nClient#0Patch=SAMPLE\r\nClient#0Shard=Sample shard\r\nClient#0IP=\r\nClient#0PW=nop\r\n' >"$game/ostv.ini"
done

# Runs the program in the game directory of language $1 (the rest are its arguments) and
# keeps its output, the game directory written as GAME, in $work/<name>.{out,err,status}.
run() {
  local lang=$1 name=$2
  shift 2
  set +e
  "$exe" --game-dir "$work/$lang" --language "$lang" "$@" >"$work/$name.raw-out" 2>"$work/$name.raw-err"
  echo $? >"$work/$name.status"
  set -e
  for s in out err; do sed "s|$work/$lang/*|GAME/|g" "$work/$name.raw-$s" >"$work/$name.$s"; done
}

# Every German line differs from every English one, except the lines named by the pattern
# $3 (what the files themselves hold); none keeps a placeholder.
compare() {
  local en=$1 de=$2 same=${3:-'^$'}
  [ -s "$work/$de" ] || fail "$de is empty"
  [ "$(wc -l <"$work/$en")" = "$(wc -l <"$work/$de")" ] ||
    fail "$de has not the lines of $en: $(diff "$work/$en" "$work/$de" | head -20)"
  local english
  english=$(grep -vE "$same" "$work/$de" | grep -Fx -f "$work/$en" || true)
  [ -z "$english" ] || fail "English in $de: $english"
  ! grep -E '\{[a-z0-9]+\}' "$work/$de" || fail "a placeholder left in $de"
}

# The dry run: the lines the files would get are the files' own.
for lang in en de; do run $lang dry-$lang --launch 0 --dry-run; done
[ "$(cat "$work/dry-de.status")" = 0 ] || fail "dry run: $(cat "$work/dry-de.err")"
compare dry-en.out dry-de.out '^(login\.cfg|uo\.cfg): [A-Za-z]+=[^(]*$'
grep -q '^Probelauf von Profil 0 "Sample shard", Patchsatz SAMPLE: nichts wird geschrieben\.$' "$work/dry-de.out" ||
  fail "dry run: $(cat "$work/dry-de.out")"

# The launch: backup, the four groups, login.cfg and uo.cfg.
for lang in en de; do run $lang launch-$lang --launch 0; done
[ "$(cat "$work/launch-de.status")" = 0 ] || fail "launch: $(cat "$work/launch-de.err")"
compare launch-en.out launch-de.out
cmp -s "$work/en/map0.mul" "$work/de/map0.mul" || fail "the languages patched differently"

# An error path: login.cfg is gone, so the launch stops with the error box after the groups.
for lang in en de; do
  rm "$work/$lang/login.cfg"
  run $lang missing-$lang --launch 0
done
[ "$(cat "$work/missing-de.status")" = 1 ] || fail "a launch without login.cfg did not stop"
compare missing-en.out missing-de.out
compare missing-en.err missing-de.err
grep -qx 'Die Serveradresse konnte nicht in login.cfg geschrieben werden: die Datei fehlt im Spielverzeichnis.' \
  "$work/missing-de.err" || fail "error box: $(cat "$work/missing-de.err")"

# Command-line errors, and the usage text that follows them.
for lang in en de; do
  run $lang option-$lang --launch 0 --no-such-option
  run $lang profile-$lang --launch Nobody
done
[ "$(cat "$work/option-de.status")" = 2 ] || fail "an unknown option is no usage error"
compare option-en.err option-de.err '^( .*)?$'
grep -qx 'ostrevan: unbekannte Option --no-such-option' "$work/option-de.err" || fail "$(cat "$work/option-de.err")"
compare profile-en.err profile-de.err
echo "German throughout"
