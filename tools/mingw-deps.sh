#!/usr/bin/env bash
# Builds libcurl (HTTP/HTTPS through Windows' Schannel), libzip and libsodium as static
# mingw-w64 libraries from Debian's own source packages, for the Windows build of the auto-update.
# zlib comes from the libz-mingw-w64-dev package. The sources are fetched with apt-get source
# through deb-src entries derived from the machine's own apt sources, kept in a private apt
# directory under OUT, so the machine's apt set-up stays as it is. Runs once per OUT (stamp).
# usage: mingw-deps.sh OUT   (the libraries land in OUT/prefix)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$out/prefix
stamp=$prefix/.built-v2
[ -f "$stamp" ] && exit 0

triple=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64.cmake
apt_dir=$out/apt
src=$out/src
rm -rf "$apt_dir" "$src" "$prefix" "$out/curl-build" "$out/libzip-build" "$out/sodium-build"
mkdir -p "$apt_dir"/{lists/partial,archives/partial,parts,prefs} "$src"

# The release's own entries (suites named after this release: base, updates, security),
# turned into deb-src; other vendors' repositories are left out.
. /etc/os-release
codename=${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}
python3 - "$codename" "$apt_dir/sources.list" <<'EOF'
import glob, re, sys
codename, target = sys.argv[1], sys.argv[2]
ours = lambda suite: suite == codename or suite.startswith(codename + "-")
entries = []
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        lines = open(path).read().splitlines()
    except FileNotFoundError:
        continue
    for line in lines:
        m = re.match(r"\s*deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s+(.+)", line.split("#")[0])
        if m and ours(m.group(3)):
            entries.append(f"deb-src {m.group(1) or ''}{m.group(2)} {m.group(3)} {m.group(4).strip()}")
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for stanza in re.split(r"\n\s*\n", open(path).read()):
        fields = {}
        for line in stanza.splitlines():
            if line.startswith("#") or ":" not in line or line[0].isspace():
                continue
            key, value = line.split(":", 1)
            fields[key.strip().lower()] = value.strip()
        if "deb" not in fields.get("types", "").split() or fields.get("enabled", "yes") == "no":
            continue
        options = f"[signed-by={fields['signed-by']}] " if "signed-by" in fields else ""
        for uri in fields.get("uris", "").split():
            for suite in fields.get("suites", "").split():
                if ours(suite):
                    entries.append(f"deb-src {options}{uri} {suite} {fields.get('components', 'main')}")
if not entries:
    sys.exit(f"mingw-deps: no {codename} entries in the machine's apt sources")
open(target, "w").write("\n".join(entries) + "\n")
EOF

apt_opts=(
  -o "Dir::Etc::sourcelist=$apt_dir/sources.list"
  -o "Dir::Etc::sourceparts=$apt_dir/parts"
  -o "Dir::Etc::preferencesparts=$apt_dir/prefs"
  -o "Dir::State=$apt_dir"
  -o "Dir::State::lists=$apt_dir/lists"
  -o "Dir::State::status=/var/lib/dpkg/status"
  -o "Dir::Cache=$apt_dir"
  -o "Dir::Cache::archives=$apt_dir/archives"
  -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
  -o "APT::Sandbox::User=$(id -un)"
  -o "Debug::NoLocking=1"
)
echo "mingw-deps: fetching the curl, libzip and libsodium sources"
apt-get "${apt_opts[@]}" -q update >"$apt_dir/update.log" 2>&1 || { cat "$apt_dir/update.log" >&2; exit 1; }
(cd "$src" && apt-get "${apt_opts[@]}" -q source --only-source curl libzip libsodium >"$apt_dir/source.log" 2>&1) ||
  { cat "$apt_dir/source.log" >&2; exit 1; }

source_dir() { find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -n1; }
curl_src=$(source_dir curl)
libzip_src=$(source_dir libzip)
sodium_src=$(source_dir libsodium)
[ -d "$curl_src" ] && [ -d "$libzip_src" ] && [ -d "$sodium_src" ] || { echo "mingw-deps: sources not unpacked" >&2; exit 1; }

common=(
  -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_PREFIX_PATH="/usr/$triple" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
  -DCMAKE_C_FLAGS="-w"
)

echo "mingw-deps: building curl ($(basename "$curl_src"))"
cmake -S "$curl_src" -B "$out/curl-build" "${common[@]}" \
  -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DCURL_STATICLIB=ON \
  -DHTTP_ONLY=ON -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_MBEDTLS=OFF \
  -DCURL_USE_BEARSSL=OFF -DCURL_USE_WOLFSSL=OFF -DCURL_USE_NSS=OFF -DCURL_USE_GSSAPI=OFF \
  -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DUSE_NGHTTP2=OFF -DUSE_NGTCP2=OFF -DUSE_QUICHE=OFF \
  -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DCURL_ZLIB=ON \
  -DENABLE_UNIX_SOCKETS=OFF -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DUSE_LIBRTMP=OFF \
  -DCURL_DISABLE_COOKIES=ON -DCURL_DISABLE_NTLM=ON -DCURL_DISABLE_ALTSVC=ON -DCURL_DISABLE_HSTS=ON \
  -DCURL_DISABLE_MQTT=ON -DCURL_DISABLE_DOH=ON -DENABLE_CURL_MANUAL=OFF \
  >"$out/curl-configure.log" 2>&1 || { tail -40 "$out/curl-configure.log" >&2; exit 1; }
cmake --build "$out/curl-build" --target install >"$out/curl-build.log" 2>&1 ||
  { tail -40 "$out/curl-build.log" >&2; exit 1; }

echo "mingw-deps: building libzip ($(basename "$libzip_src"))"
cmake -S "$libzip_src" -B "$out/libzip-build" "${common[@]}" \
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
  -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
  -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
  >"$out/libzip-configure.log" 2>&1 || { tail -40 "$out/libzip-configure.log" >&2; exit 1; }
cmake --build "$out/libzip-build" --target install >"$out/libzip-build.log" 2>&1 ||
  { tail -40 "$out/libzip-build.log" >&2; exit 1; }

echo "mingw-deps: building libsodium ($(basename "$sodium_src"))"
# Debian's source carries no generated configure script; autoreconf makes it, as Debian's own build does.
(cd "$sodium_src" && autoreconf -fi) >"$out/sodium-autoreconf.log" 2>&1 ||
  { tail -40 "$out/sodium-autoreconf.log" >&2; exit 1; }
mkdir -p "$out/sodium-build"
(cd "$out/sodium-build" && "$sodium_src/configure" --host=$triple --prefix="$prefix" \
  --disable-shared --enable-static --disable-dependency-tracking CC=$triple-gcc-posix CFLAGS="-O2 -w") \
  >"$out/sodium-configure.log" 2>&1 || { tail -40 "$out/sodium-configure.log" >&2; exit 1; }
make -C "$out/sodium-build" -j"$(nproc)" install >"$out/sodium-build.log" 2>&1 ||
  { tail -40 "$out/sodium-build.log" >&2; exit 1; }

# The unpacked sources and build trees are not needed once the libraries are installed.
rm -rf "$src" "$out/curl-build" "$out/libzip-build" "$out/sodium-build" "$apt_dir/archives"
touch "$stamp"
echo "mingw-deps: done ($prefix)"
