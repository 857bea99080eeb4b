# Sourced by the end-to-end runs of both windows: the game directory's own files around the
# generated client files, and what a launch of its one profile must leave behind.
# The caller defines fail().

e2e_files=(staidx0.mul statics0.mul map0.mul multi.idx multi.mul verdata.mul)
declare -A e2e_original

# uo.exe, login.cfg, uo.cfg and ostv.ini beside the client files in GAME, then the data
# files' fingerprints as they are before any launch.
e2e_prepare_game() {
  local game=$1 f
  printf 'placeholder, not a program\r\n' >"$game/uo.exe"
  printf '; kept\r\nLoginServer=old.example.com,7775\r\n' >"$game/login.cfg"
  printf 'AcctID=old\r\nAcctPassword=old\r\nWindowMode=on\r\n' >"$game/uo.cfg"
  # The stored password "nop" is the scrambled form of "abc".
  printf '[Custom]\r\nRunClient=0\r\n[Clients]\r\nClient#0Account=player\r\nClient#0Client=uo.exe\r\nClient#0Patch=SAMPLE\r\nClient#0Shard=Sample shard\r\nClient#0IP=\r\nClient#0PW=nop\r\n' >"$game/ostv.ini"
  for f in "${e2e_files[@]}"; do e2e_original[$f]=$(sha256sum <"$game/$f"); done
}

# The launch of the patch set tagged TAG in GAME: tags, login.cfg, uo.cfg, backups, data.
e2e_check_launched() {
  local game=$1 tag_value=$2 tag f ip
  for tag in PSStatic PSMap PSMulti PSVerdata; do
    grep -q "^$tag=$tag_value"$'\r'"\$" "$game/ostv.ini" || fail "$tag is not the patch set's tag"
  done
  ip=$(sed -n 's/^IP=\(.*\)\r$/\1/p' "$game/Patches/Sample.ini")
  [ "$(cat "$game/login.cfg")" = $'; kept\r\nLoginServer='"$ip"$'\r' ] || fail "login.cfg: $(cat -A "$game/login.cfg")"
  [ "$(cat "$game/uo.cfg")" = $'WindowMode=on\r\nAcctID=player\r\nRememberAcctPW=on\r\nAcctPassword=nop\r' ] ||
    fail "uo.cfg: $(cat -A "$game/uo.cfg")"
  for f in "${e2e_files[@]}"; do
    [ "$(sha256sum <"$game/Patches/Backup/$f")" = "${e2e_original[$f]}" ] || fail "backup of $f is not the original"
    [ "$(sha256sum <"$game/$f")" != "${e2e_original[$f]}" ] || fail "$f was not patched"
  done
}
