#!/usr/bin/env bash
# The browser front end, end to end: installs what it needs when missing (Emscripten,
# Chromium, the test's node modules), builds the page into build-web/, and runs it in
# headless Chromium against the dumps of the native build in build/ (test.sh builds
# that first).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(emscripten chromium)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)"
cd tests/web
QZ_WEB_DIR=build-web QZ_NATIVE="${QZ_NATIVE:-build/src/qzpresent}" node --test
