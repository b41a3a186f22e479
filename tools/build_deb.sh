#!/usr/bin/env bash
# Builds the Debian package: a Release build in BUILD_DIR (default build-deb/) with
# Debian's compiler flags (-O2 and hardening, from dpkg-buildflags, in place of
# CMake's -O3) and the prefix /usr, then `cpack -G DEB` there. Prints the
# package's path last.
#   tools/build_deb.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-deb}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DQZ_BUILD_TESTS=OFF -DQZ_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" >/dev/null
rm -f "$dir"/qzpresent_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$PWD/$dir"/qzpresent_*.deb
