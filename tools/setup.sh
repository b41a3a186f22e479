#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, when missing,
# then configures and builds into build/. Shared by run.sh and test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libfreetype-dev libpng-dev nlohmann-json3-dev libgtest-dev libbenchmark-dev
  xfonts-shinonome
  libcairo2-dev fonts-dejavu-core
  libavcodec-dev libavformat-dev libswscale-dev libswresample-dev libavutil-dev
  libpango1.0-dev fonts-noto-cjk  # the handout's Japanese text
  libfontconfig-dev libqpdf-dev  # the handout's font check and its language
)
if [[ "${QZ_WITH_TEST_TOOLS:-0}" == 1 ]]; then
  packages+=(xvfb xdotool x11-apps imagemagick openbox)
  packages+=(xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils)  # two displays side by side
  packages+=(poppler-utils mupdf-tools groff-base ffmpeg)  # ffmpeg decodes the video in its test
  packages+=(libavformat-dev)  # the subtitles read back as a player reads them
  packages+=(lintian desktop-file-utils appstream librsvg2-bin)  # the package and its icons
  packages+=(mupdf)  # the document viewer beside which tools/measure_rest.py measures
  packages+=(clang libclang-rt-14-dev valgrind)  # sanitizer, fuzz and memcheck steps
fi

tools/install_missing.sh "${packages[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
