#!/usr/bin/env bash
# The Debian package that cpack makes from this build: unpacked into a temporary root with
# dpkg -x, its layout, menu entry and metadata are checked, lintian must find no error in it,
# and its program must run from there and answer --version and --list --game-dir DIR.
# usage: package_test.sh BUILD_DIR WORKDIR
set -euo pipefail
build=$1 work=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/pkg" "$work/root" "$work/game"
(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/pkg/*.deb)
dpkg -x "$deb" "$work/root"
root=$work/root/usr

[ "$(readlink "$root/bin/ostrevan")" = ../lib/ostrevan/ostrevan ] || fail "bin/ostrevan is not the link to lib/ostrevan/ostrevan"
# The menu entry, the icon and the metadata share one reverse-DNS id, the metadata's <id>.
id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$root"/share/metainfo/*.metainfo.xml)
[[ "$id" =~ ^[a-z][a-z0-9_]*(\.[a-z_][a-z0-9_]*)+$ ]] || fail "the AppStream id '$id' is no reverse-DNS name"
for f in lib/ostrevan/ostrevan lib/ostrevan/ostv.so lib/ostrevan/lang/en/ostv.so lib/ostrevan/lang/de/ostv.so \
         lib/ostrevan/ostv-wine-windows.exe share/applications/$id.desktop \
         share/icons/hicolor/scalable/apps/$id.svg share/metainfo/$id.metainfo.xml \
         share/doc/ostrevan/copyright share/doc/ostrevan/changelog.gz; do
  [ -f "$root/$f" ] || fail "$f is not in the package"
done
grep -qx "Icon=$id" "$root/share/applications/$id.desktop" || fail "the menu entry's icon is not $id"
[ "$(head -c2 "$root/lib/ostrevan/ostv-wine-windows.exe")" = MZ ] || fail "the Wine window lister is no Windows program"
desktop-file-validate "$root/share/applications/$id.desktop" || fail "the menu entry is not valid"
grep -qx 'Exec=ostrevan --choose-game-dir' "$root/share/applications/$id.desktop" || fail "the menu entry does not ask for the game directory"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 \
  || { cat "$work/appstream.log"; fail "the AppStream metadata is not valid"; }
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "the package does not depend on Qt"
# What Debian asks of a package: lintian finds no error (warnings are shown).
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian found errors"; }
grep -v '^running with root' "$work/lintian.log" || true
dpkg-deb -f "$deb" Recommends | grep -q wine || fail "the package does not recommend Wine"

printf '[Clients]\r\nClient#0Patch=<OSI>\r\nClient#0Shard=Home\r\nClient#0IP=a,1\r\n' >"$work/game/ostv.ini"
printf 'MZ' >"$work/game/uo.exe"
export QT_QPA_PLATFORM=offscreen
status=0
version=$(cd "$work" && timeout 10 "$root/bin/ostrevan" --version 2>"$work/version.err") || status=$?
[ "$status" = 0 ] || fail "--version ended with status $status"
[[ "$version" =~ ^ostrevan\ [0-9] ]] || fail "--version printed '$version'"
list=$(cd "$work" && timeout 20 "$root/bin/ostrevan" --list --game-dir "$work/game") || fail "--list failed"
[ "$list" = "$(printf '0\tHome\t<OSI>')" ] || fail "--list printed '$list'"
echo "package $(basename "$deb") works: $version"
