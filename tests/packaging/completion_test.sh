#!/usr/bin/env bash
# The bash completion as bash runs it: sourced, registered for qzpresent, and its
# function driven with COMP_WORDS and COMP_CWORD as bash sets them on a Tab.
#   completion_test.sh COMPLETION_SCRIPT QZPRESENT
set -uo pipefail
script=$(readlink -f "$1")
program=$(readlink -f "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/here/slides" "$work/here/shots"
touch "$work/here/script.txt" "$work/here/sound.wav"
ln -s "$program" "$work/bin/qzpresent"
# A later program with an option this script has never heard of.
cat >"$work/bin/qzpresent-next" <<'NEXT'
#!/bin/sh
echo "Usage: qzpresent [options] [program arguments]"
echo "  --headless     run without a window"
echo "  --colours=a|b  a new option"
echo "  --level=N      a level 3-5"
echo ""
echo "Keys in the window:"
echo "  --notanoption  a key's line"
NEXT
chmod +x "$work/bin/qzpresent-next"
# A desktop of two displays, as xrandr lists them.
mkdir -p "$work/two-displays"
cat >"$work/two-displays/xrandr" <<'XRANDR'
#!/bin/sh
echo "Monitors: 2"
echo " 0: +*eDP-1 1920/344x1080/194+0+0  eDP-1"
echo " 1: +HDMI-1 1280/520x800/320+1920+0  HDMI-1"
XRANDR
chmod +x "$work/two-displays/xrandr"
mkdir -p "$work/no-displays"
printf '#!/bin/sh\nexit 1\n' >"$work/no-displays/xrandr"
chmod +x "$work/no-displays/xrandr"

failed=0 passed=0
# check NAME EXPECTED WORD...: completes the last WORD; EXPECTED is the sorted replies.
check() {
  local name=$1 expected=$2
  shift 2
  local got
  got=$(cd "$work/here" && PATH="${EXTRA_PATH:+$EXTRA_PATH:}$work/bin:$PATH" bash --norc --noprofile -c '
    source "$1" || exit 1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    _qzpresent
    printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " "
  ' bash "$script" "$@")
  if [[ $got == "$expected" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $name: completing [$*]: expected [$expected], got [$got]"
  fi
}

registered=$(bash --norc --noprofile -c 'source "$1" && complete -p qzpresent' bash "$script")
if [[ $registered == "complete -F _qzpresent qzpresent" ]]; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAIL registered: got [$registered]"
fi

# Words as bash splits them: "--aspect=" is "--aspect" "=" "".
check "an option that takes a value" "--aspect=" qzpresent --asp
check "flags" "--headless --help" qzpresent --no-mouse --h
check "the short help" "-h" qzpresent -h
check "the values of a|b" "16:10 4:3" qzpresent --aspect = ""
check "a value begun" "4:3" qzpresent --aspect = 4
check "unsplit words, when = is not a word break" "--aspect=16:10 --aspect=4:3" qzpresent --aspect=
check "a range in the help" "1 2 3 4 5 6 7 8" qzpresent --scale = ""
check "a range as the hint, in tens" "0 10 100 20 30 40 50 60 70 80 90" qzpresent --volume = ""
check "files for FILE" "script.txt shots slides sound.wav" qzpresent --script = ""
check "folders for DIR" "shots slides" qzpresent --export = ""
check "folders begun" "slides" qzpresent --dump = sl
check "today for a date" "$(date +%F)" qzpresent --date = ""
check "no values for a flag" "" qzpresent --mute = ""
check "the presenter's options" "--presenter --presenter-display=" qzpresent --pre
check "the display's option" "--display=" qzpresent --dis
EXTRA_PATH="$work/no-displays" check "the first display where xrandr cannot tell" "0" qzpresent --display = ""
EXTRA_PATH="$work/two-displays" check "the displays xrandr counts" "0 1" qzpresent --presenter-display = ""
check "nothing after --" "" qzpresent -- --asp
check "the program run is the one asked" "--colours=" "$work/bin/qzpresent-next" --co
check "a new option's values" "a b" "$work/bin/qzpresent-next" --colours = ""
check "a new option's range" "3 4 5" "$work/bin/qzpresent-next" --level = ""
check "the keys are not options" "" "$work/bin/qzpresent-next" --nota

echo "$passed passed, $failed failed"
((failed == 0))
