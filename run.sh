#!/usr/bin/env bash
# Sets up, builds and runs the presentation: in a window where a display is
# available; otherwise one headless pass that advances itself, with dumps in out/.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
export DAT="${DAT:-$PWD/assets}"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec build/src/qzpresent "$@"
fi
rm -rf out
echo "No display: running one headless pass; dumps go to out/"
build/src/qzpresent --headless --autoplay=0 --passes=1 --dump=out --wav=out/sound.wav "$@"
echo "Wrote $(ls out/*.png | wc -l) screens, their JSON dumps and sound.wav to out/"
