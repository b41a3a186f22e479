#!/usr/bin/env bash
# One full headless pass under valgrind's memcheck: any invalid access, use of an
# uninitialised value or lost block fails. EXE: the program (default build/src/qzpresent).
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/src/qzpresent}

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! DAT=assets valgrind --error-exitcode=99 --leak-check=full \
  --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect \
  "$exe" --headless --autoplay=0 --passes=1 --dump="$out/dump" --wav="$out/pass.wav" \
  >"$out/log" 2>&1; then
  cat "$out/log"
  exit 1
fi
echo "memcheck headless pass: clean, $(ls "$out/dump" | grep -c json) steps," \
  "$(grep -o 'total heap usage: [0-9,]* allocs' "$out/log")"
