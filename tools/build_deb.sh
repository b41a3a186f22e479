#!/usr/bin/env bash
# Builds the Debian package: a Release build in BUILD_DIR (default build-deb/ in the
# source tree; a relative one from the current folder, missing folders made) with
# Debian's compiler flags (-O2 and hardening, from dpkg-buildflags, in place of
# CMake's -O3) and the prefix /usr, then `cpack -G DEB` there. Prints the
# package's path last.
#   tools/build_deb.sh [BUILD_DIR]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$source_dir/build-deb}
mkdir -p -- "$dir"
dir=$(cd -- "$dir" && pwd)
cd "$source_dir"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DQZ_BUILD_TESTS=OFF -DQZ_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" >/dev/null
rm -f "$dir"/qzpresent_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/qzpresent_*.deb
