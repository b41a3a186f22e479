#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (clang when
# installed) into build-asan/, runs every test there (the e2e tests then run the
# sanitized program), then one full headless pass with dumps and sound, and a short
# scripted run in a real window on a virtual display (Xvfb, openbox). Any finding
# fails the step. QZ_ASAN_BUILD: the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QZ_ASAN_BUILD:-build-asan}

compilers=()
command -v clang++ >/dev/null && compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
cmake -S . -B "$build" "${compilers[@]}" -DQZ_SANITIZE=ON -DQZ_WINDOW=ON -DQZ_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1
# Except the window's idle figure: a share of a core, which instrumented code exceeds.
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -E '^RealWindow.RestsAtAPrompt'

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
DAT=assets "$build/src/qzpresent" --headless --autoplay=0 --passes=1 --dump="$out/dump" \
  --wav="$out/pass.wav" >"$out/log" 2>&1 || { cat "$out/log"; exit 1; }
echo "sanitized headless pass: clean, $(ls "$out/dump" | grep -c json) steps"

# The window: SDL, the X libraries and the desktop bus run inside the sanitized
# process too. Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out/display" 2>"$out/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" ${wm:-} 2>/dev/null; rm -rf "$out"' EXIT
for _ in $(seq 100); do [[ -s $out/display ]] && break; sleep 0.1; done
[[ -s $out/display ]] || { echo "sanitized window run: Xvfb did not start"; cat "$out/xvfb.log"; exit 1; }
export DISPLAY=:$(head -1 "$out/display")
openbox >"$out/wm.log" 2>&1 &
wm=$!
sleep 0.5
printf 'ready\nkey space\nready\nsnap\nquit\n' >"$out/window.txt"
SDL_AUDIODRIVER=dummy DAT=assets timeout 120 "$build/src/qzpresent" --script="$out/window.txt" \
  --dump="$out/window-dump" --wav="$out/window.wav" /W0 >"$out/window.log" 2>&1 ||
  { echo "sanitized window run: status $?"; cat "$out/window.log"; exit 1; }
echo "sanitized window run: clean, $(ls "$out/window-dump" | grep -c json) steps"
