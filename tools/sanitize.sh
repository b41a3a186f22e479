#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (clang when
# installed) into build-asan/, runs every test there (the e2e tests then run the
# sanitized program), then one full headless pass with dumps and sound. Any finding
# fails the step. QZ_ASAN_BUILD: the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QZ_ASAN_BUILD:-build-asan}

compilers=()
command -v clang++ >/dev/null && compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
cmake -S . -B "$build" "${compilers[@]}" -DQZ_SANITIZE=ON -DQZ_WINDOW=OFF -DQZ_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
DAT=assets "$build/src/qzpresent" --headless --autoplay=0 --passes=1 --dump="$out/dump" \
  --wav="$out/pass.wav" >"$out/log" 2>&1 || { cat "$out/log"; exit 1; }
echo "sanitized headless pass: clean, $(ls "$out/dump" | grep -c json) steps"
