#!/usr/bin/env bash
# The Debian package as a user gets it: built (tools/build_deb.sh, in build-deb/),
# checked by lintian (an error fails), its desktop entry, metainfo and icons checked
# as shipped; then, as root, installed with dpkg, run from another folder with DAT
# unset, and removed, after which none of its files may be left.
set -euo pipefail
cd "$(dirname "$0")/.."

failures=0
ok() { echo "ok: $*"; }
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
check() { # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then ok "$what"; else fail "$what"; fi
}

deb=$(tools/build_deb.sh build-deb | tail -n 1)
echo "package: $deb ($(du -h "$deb" | cut -f1))"
dpkg-deb --field "$deb" Package Version Architecture Depends

if lintian --fail-on error "$deb"; then ok "lintian finds no error"; else fail "lintian"; fi

sizes=(16 22 24 32 48 64 128 256)
# The desktop files of a tree rooted at $1 (/ once installed).
check_tree() {
  local root=$1 where=$2 size
  check "desktop entry ($where)" desktop-file-validate "$root/usr/share/applications/qzpresent.desktop"
  check "AppStream metainfo ($where)" \
    appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.qzpresent.metainfo.xml"
  for size in "${sizes[@]}"; do
    check "icon ${size}x${size} ($where)" \
      test -s "$root/usr/share/icons/hicolor/${size}x${size}/apps/qzpresent.png"
  done
  check "scalable icon ($where)" test -s "$root/usr/share/icons/hicolor/scalable/apps/qzpresent.svg"
  check "manual ($where)" test -s "$root/usr/share/man/man1/qzpresent.1.gz"
  check "copyright ($where)" test -s "$root/usr/share/doc/qzpresent/copyright"
}

unpacked=$(mktemp -d)
scratch=$(mktemp -d)
trap 'rm -rf "$unpacked" "$scratch"' EXIT
dpkg-deb -x "$deb" "$unpacked"
check_tree "$unpacked" "in the package"
# The metainfo with the desktop entry and icons it names, as a software centre reads them.
check "AppStream tree" appstreamcli validate-tree --no-net "$unpacked"
check "the program is stripped" \
  sh -c "! readelf -S '$unpacked/usr/libexec/qzpresent/qzpresent' | grep -q -e '\.symtab' -e '\.debug'"

if [[ $(id -u) != 0 ]]; then
  echo "not root: the install, run and removal of the package are skipped"
  ((failures == 0)) || exit 1
  exit 0
fi

if ! dpkg -i "$deb"; then
  # Missing dependencies: apt brings them and finishes the install.
  apt-get -o DPkg::Lock::Timeout=600 -f install -y
fi
installed() { dpkg-query -W -f='${Status}' qzpresent 2>/dev/null | grep -q "install ok installed"; }
check "dpkg -i installs it" installed
trap 'rm -rf "$unpacked" "$scratch"; installed && dpkg -r qzpresent >/dev/null' EXIT

check_tree "" "installed"
version=$(cd "$scratch" && /usr/bin/qzpresent --version)
check "qzpresent --version: $version" test "$version" = "qzpresent $(dpkg-deb --field "$deb" Version)"

# An export from a folder without MNT.DAT: the installed command finds its own.
mkdir "$scratch/elsewhere"
status=0
(cd "$scratch/elsewhere" && env -u DAT /usr/bin/qzpresent --export=out >export.log 2>&1) || status=$?
check "--export from another folder with DAT unset ends with 0" test "$status" = 0
check "--export wrote the steps" test -s "$scratch/elsewhere/out/step-01.png"
check "--export wrote more than one step" test -s "$scratch/elsewhere/out/step-20.png"
check "--export wrote the handout" test -s "$scratch/elsewhere/out/handout.pdf"
((status == 0)) || cat "$scratch/elsewhere/export.log"

completed=$(bash --norc --noprofile -c '
  source /usr/share/bash-completion/completions/qzpresent
  COMP_WORDS=(qzpresent --asp) COMP_CWORD=1
  _qzpresent
  echo "${COMPREPLY[*]}"')
check "the installed completion: --asp gives --aspect=" test "$completed" = "--aspect="

# Every file the package listed is gone after its removal.
dpkg -L qzpresent >"$scratch/listed"
while IFS= read -r path; do
  [[ -f $path || -L $path ]] && echo "$path"
done <"$scratch/listed" >"$scratch/files"
check "dpkg -L lists the program and its files" grep -qx /usr/libexec/qzpresent/qzpresent "$scratch/files"
dpkg -r qzpresent >/dev/null
check "dpkg -r removes it" sh -c "! dpkg-query -W -f='\${Status}' qzpresent 2>/dev/null | grep -q 'ok installed'"
left=0
while IFS= read -r path; do
  if [[ -e $path || -L $path ]]; then
    echo "left behind: $path"
    left=$((left + 1))
  fi
done <"$scratch/files"
check "none of its $(wc -l <"$scratch/files") files is left" test "$left" = 0
for dir in /usr/libexec/qzpresent /usr/share/qzpresent /usr/share/doc/qzpresent; do
  check "$dir is gone" test ! -e "$dir"
done

((failures == 0)) || {
  echo "$failures checks failed"
  exit 1
}
