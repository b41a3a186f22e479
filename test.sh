#!/usr/bin/env bash
# Sets up and builds as run.sh does, then runs every test through ctest; then the
# Debian package's test, the real-window tests once more on a loaded machine, and the
# robustness steps (README "Robustness"): memcheck, the sanitizer build, the fuzzers.
# Each step's time is summed up at the end, also when a step fails (which ends the run
# with that step's status).
# QZ_FUZZ_SECONDS: how long each fuzz target runs (default 20; all run side by side).
set -euo pipefail
cd "$(dirname "$0")"

names=() seconds=() results=()
started=$SECONDS

summary() {
  local i total=$((SECONDS - started))
  ((${#names[@]} > 0)) || return 0
  echo
  echo "== Steps"
  printf '  %-12s %8s  %s\n' step time result
  for i in "${!names[@]}"; do
    printf '  %-12s %6d s  %s\n' "${names[i]}" "${seconds[i]}" "${results[i]}"
  done
  printf '  %-12s %6d s  (%d min %d s)\n' total "$total" $((total / 60)) $((total % 60))
  if [[ ${results[-1]} != ok ]]; then echo "  The steps after ${names[-1]} did not run."; fi
}
trap summary EXIT

step() { # step NAME WHAT COMMAND...
  local name=$1 what=$2 start=$SECONDS status=0
  shift 2
  echo "== $name: $what"
  "$@" || status=$?
  names+=("$name")
  seconds+=($((SECONDS - start)))
  if ((status == 0)); then results+=(ok); else results+=("FAILED (status $status)"); fi
  echo "== $name: $((SECONDS - start)) s"
  ((status == 0)) || exit "$status"
}

step setup "the packages, the tools of the tests, the build" env QZ_WITH_TEST_TOOLS=1 tools/setup.sh
step ctest "every test" ctest --test-dir build --output-on-failure -j"$(nproc)"
step package "the Debian package: lintian, install, run, removal" tools/package_test.sh
step load "the real-window tests while every core is kept busy" tools/load_test.sh
step memcheck "one headless pass under valgrind" tools/memcheck.sh
step sanitizers "ASan + UBSan: every test, one headless pass" tools/sanitize.sh
step fuzz "each target ${QZ_FUZZ_SECONDS:-20} s" tools/fuzz.sh "${QZ_FUZZ_SECONDS:-20}"
step web "the page in headless Chromium" tools/web_test.sh
