#!/usr/bin/env bash
# Makes src/frontends/web/asyncify_functions.txt again, after the program's calls to its
# waits changed: links the page as the release build but unoptimised and with names
# (build-web/asyncify/), runs it in headless Chromium to see which functions are on the
# stack at its sleeps, adds their direct callers, then leaves out what the release link
# no longer has by then (inlined). The list depends on the compiler's inlining: make it
# again after a change of the web build's flags too. Needs the page configured and
# built once (cmake --preset web; the link may fail on the old list).
#   tools/web_asyncify_list.sh [BUILD_DIR]     (default build-web)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build-web}")
list=src/frontends/web/asyncify_functions.txt
web=$build/src/frontends/web
out=$build/asyncify
mkdir -p "$out"
cp assets/MNT.DAT "$out/"
# The release link's command, at -O0, with the full -sASYNCIFY and names.
link=$(sed -e 's|^.*link_checking_asyncify.sh ||' -e 's| -O[0-9sz]| |g' \
  -e 's|-sASYNCIFY_ONLY=@[^ ]*||' -e "s| -o [^ ]*| -o $out/qzpresent.html|" \
  "$web/CMakeFiles/qzpresent.dir/link.txt")
(cd "$web" && eval "NODE_PATH=/usr/share/nodejs $link -O0 --profiling-funcs --emit-symbol-map")
node tests/web/asyncify_stacks.mjs "$out" >"$out/stacks.txt"
tools/asyncify_functions.py "$out/qzpresent.wasm" "$out/stacks.txt" >"$list"
# Names the release link reports as missing were inlined before Asyncify's pass.
touch "$list"
missing=$(cmake --build "$build" 2>&1 | sed -n -E 's/^warning: Asyncify onlylist contained a non-(existing function name|matching pattern): (.*) \(.*\)$/\2/p' || true)
if [[ -n "$missing" ]]; then
  grep -vxF -f <(printf '%s\n' "$missing") "$list" >"$out/list.txt"
  mv "$out/list.txt" "$list"
  cmake --build "$build"
fi
wc -l "$list"
