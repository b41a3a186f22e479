#!/usr/bin/env bash
# Makes the folder to put on a web server: the page and its files, the manifest, the
# icons and the offline worker, and an index that links the show, the video, the
# handout and the transcript when they are there.
#
#   tools/publish_web.sh [--build=build-web] [--from=DIR]... [--video=FILE]
#                        [--handout=FILE] [--transcript=FILE] [--subtitles=FILE] DIR
#
# --from names a folder to take what is not given from: a `qzpresent --export=DIR`
# folder (handout.pdf, transcript.md, subtitles.vtt) or one with a video (*.mp4,
# *.webm). DIR is made afresh. The page is built first when it is not there.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

build="$repo/build-web"
from=()
video="" handout="" transcript="" subtitles="" out=""
usage() { sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
for arg in "$@"; do
  case "$arg" in
    --build=*) build="${arg#*=}" ;;
    --from=*) from+=("${arg#*=}") ;;
    --video=*) video="${arg#*=}" ;;
    --handout=*) handout="${arg#*=}" ;;
    --transcript=*) transcript="${arg#*=}" ;;
    --subtitles=*) subtitles="${arg#*=}" ;;
    -h|--help) usage ;;
    -*) echo "publish_web.sh: unknown option $arg" >&2; usage ;;
    *) [[ -z "$out" ]] || usage; out="$arg" ;;
  esac
done
[[ -n "$out" ]] || usage

if [[ ! -f "$build/qzpresent-page-files.txt" ]]; then
  (cd "$repo" && cmake --preset web >/dev/null && cmake --build --preset web -j4)
fi

# The first file of a folder that matches, or "".
find_in() {
  local dir pattern file
  for dir in "${from[@]}"; do
    for pattern in "$@"; do
      for file in "$dir"/$pattern; do
        [[ -f "$file" ]] && { echo "$file"; return 0; }
      done
    done
  done
  return 0
}
[[ -n "$video" ]] || video="$(find_in '*.mp4' '*.webm')"
[[ -n "$handout" ]] || handout="$(find_in handout.pdf '*.pdf')"
[[ -n "$transcript" ]] || transcript="$(find_in transcript.md)"
[[ -n "$subtitles" ]] || subtitles="$(find_in subtitles.vtt '*.vtt')"
for file in "$video" "$handout" "$transcript" "$subtitles"; do
  [[ -z "$file" || -f "$file" ]] || { echo "publish_web.sh: $file is not a file" >&2; exit 1; }
done

rm -rf "$out"
mkdir -p "$out"
IFS=, read -r -a files < "$build/qzpresent-page-files.txt"
for file in "${files[@]}"; do
  mkdir -p "$out/$(dirname "$file")"
  cp "$build/$file" "$out/$file"
done

# Each link only when its file came; the files keep their own names.
links=""
add() {  # FILE TEXT
  [[ -n "$1" ]] || return 0
  local name
  name="$(basename "$1")"
  cp "$1" "$out/$name"
  links+="  <li><a href=\"$name\">$2</a></li>"$'\n'
}
add "$video" "The presentation as a video"
add "$handout" "The handout (PDF)"
add "$transcript" "The transcript, with the English of every screen"
add "$subtitles" "English subtitles (WebVTT)"

cat > "$out/index.html" <<EOF
<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>QZ観光案内システム</title>
<link rel="manifest" href="qzpresent.webmanifest">
<link rel="icon" type="image/png" sizes="32x32" href="icons/qzpresent-32.png">
<style>
  body { font: 16px/1.6 sans-serif; max-width: 40em; margin: 2em auto; padding: 0 1em; }
  img { image-rendering: pixelated; vertical-align: middle; margin-right: 0.5em; }
</style>
</head>
<body>
<h1><img src="icons/qzpresent-48.png" width="48" height="48" alt=""><span lang="ja">QZ観光案内システム</span></h1>
<p>A self-running presentation of 1991, running in the browser as it ran on its machine.</p>
<ul>
  <li><a href="qzpresent.html">The presentation</a> (space or a click goes on; F1 lists the keys)</li>
  <li><a href="qzpresent.html?autoplay=5&amp;locked">The presentation for a stand</a>: it goes on by itself and loops</li>
  <li><a href="qzpresent.html?captions=en">With English captions</a></li>
  <li><a href="qzpresent.html?presenter">With the presenter's view</a> in a second window (V opens it too)</li>
${links}</ul>
<p>Opened once, the page also works without a network, and can be installed as an app.</p>
</body>
</html>
EOF

# The worker keeps the index too, under a version made of what is here.
cmake "-DDIR=$out" "-DTEMPLATE=$repo/src/frontends/web/qz_sw.js.in" \
  "-DFILES=$(IFS=,; echo "${files[*]},index.html")" -P "$repo/src/frontends/web/make_worker.cmake"
echo "publish_web.sh: $out is ready: copy it to the web server (HTTPS, or localhost for a try)"
