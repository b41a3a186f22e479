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
tools/install_missing.sh "${packages[@]}"

(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)"
cd tests/web
QZ_WEB_DIR=build-web QZ_NATIVE="${QZ_NATIVE:-build/src/qzpresent}" node --test
