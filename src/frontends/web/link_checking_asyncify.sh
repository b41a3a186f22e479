#!/bin/sh
# Runs the page's link: a name of asyncify_functions.txt that Binaryen does not find in
# the program (renamed, removed, inlined) fails it, as a function left out of the list
# would break the program's waits without a word.
log=$(mktemp)
"$@" 2>"$log"
status=$?
cat "$log" >&2
if grep -q "Asyncify onlylist contained a non-" "$log"; then
  echo "error: src/frontends/web/asyncify_functions.txt names functions the program does not" \
    "have: make it again with tools/web_asyncify_list.sh" >&2
  status=1
  # The output is not the page the list asked for: no later build may take it as done.
  while [ $# -gt 1 ]; do
    if [ "$1" = "-o" ]; then rm -f "$2" "${2%.html}.wasm" "${2%.html}.js"; fi
    shift
  done
fi
rm -f "$log"
exit $status
