#!/usr/bin/env bash
# Installs, with apt-get, whichever of the Debian packages the project needs are missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config python3
  libgtest-dev libgmock-dev
  qt6-base-dev libcurl4-openssl-dev libzip-dev libxcb1-dev libssl-dev zlib1g-dev
  xvfb xauth xdotool x11-utils imagemagick tinyproxy zip openssl ca-certificates
  g++-mingw-w64-x86-64-posix wine64 googletest
  xdg-utils unzip
  wine desktop-file-utils appstream dpkg-dev lintian libz-mingw-w64-dev
  clang-14 libclang-rt-14-dev
  libsodium-dev autoconf automake libtool
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
