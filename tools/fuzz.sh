#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs them side by side for
# SECONDS each (default 60), from the seed corpus in tests/fuzz/corpus/<name>/.
#   tools/fuzz.sh [SECONDS] [NAME...]
# names: font_file input_file number_text draw_big_text script options
# New inputs go to <build>/fuzz-corpus/<name>/ (the seeds are not touched), a crash
# to <build>/fuzz-crashes/<name>-crash-*; the log of each run to <build>/fuzz-logs/.
# Exits non-zero when any target found something. QZ_FUZZ_BUILD: the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
names=("$@")
((${#names[@]})) || names=(font_file input_file number_text draw_big_text script options)
build=${QZ_FUZZ_BUILD:-build-fuzz}

CC=clang CXX=clang++ cmake -S . -B "$build" -DQZ_FUZZ=ON -DQZ_WINDOW=OFF -DQZ_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${names[@]/#/fuzz_}" >/dev/null

# Each input must finish within a few seconds; the longest text takes milliseconds.
declare -A maxLen=([draw_big_text]=16384)
pids=()
for name in "${names[@]}"; do
  mkdir -p "$build/fuzz-corpus/$name" "$build/fuzz-crashes" "$build/fuzz-logs"
  "$build/tests/fuzz/fuzz_$name" "$build/fuzz-corpus/$name" "tests/fuzz/corpus/$name" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="${maxLen[$name]:-4096}" \
    -artifact_prefix="$build/fuzz-crashes/$name-" -print_final_stats=1 \
    >"$build/fuzz-logs/$name.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-logs/$name.log" | grep -o '[0-9]*$' || true)
    cov=$(grep -o 'cov: [0-9]*' "$build/fuzz-logs/$name.log" | tail -1 || true)
    echo "fuzz $name: clean, ${runs:-?} runs in ${seconds}s, $cov"
  else
    failed=1
    echo "fuzz $name: FOUND A PROBLEM (log $build/fuzz-logs/$name.log):"
    grep -E 'ERROR|runtime error|expectation failed|SUMMARY|Test unit written' \
      "$build/fuzz-logs/$name.log" | head -20
  fi
done
exit "$failed"
