#!/usr/bin/env bash
# Sets up and builds as run.sh does, then runs every test through ctest; then the
# Debian package's test, the real-window tests once more on a loaded machine, and the
# robustness steps (README "Robustness"): memcheck, the sanitizer build, the fuzzers.
# QZ_FUZZ_SECONDS: how long each fuzz target runs (default 20; all run side by side).
set -euo pipefail
cd "$(dirname "$0")"
QZ_WITH_TEST_TOOLS=1 tools/setup.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"

step() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}
step "package (the Debian package: lintian, install, run, removal)" tools/package_test.sh
step "load (the real-window tests while every core is kept busy)" tools/load_test.sh
step "memcheck (one headless pass under valgrind)" tools/memcheck.sh
step "sanitizers (ASan + UBSan: every test, one headless pass)" tools/sanitize.sh
step "fuzz (each target ${QZ_FUZZ_SECONDS:-20} s)" tools/fuzz.sh "${QZ_FUZZ_SECONDS:-20}"
step "web (the page in headless Chromium)" tools/web_test.sh
