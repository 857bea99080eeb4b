#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts Ostrevan with
# GAME_DIR (the game client's directory) as its current directory.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here"

tools/ensure-packages.sh
cmake --preset release >/dev/null
cmake --build --preset release

exe="$here/build/release/bin/ostrevan"
if [ ! -x "$exe" ]; then
  echo "Ostrevan has no window yet: the core is built (build/release), but there is no program to start."
  exit 1
fi
