#!/bin/sh
# The Debian package of a build and make install / make uninstall:
#   packagecheck.sh deb BUILD       cpack's package: lintian finds no error, its
#                                   dependencies resolve (apt-get -s), it installs
#                                   into a dpkg root of its own, runs from there
#                                   and is removed without a trace
#   packagecheck.sh install BUILD   make install PREFIX=... without root, then
#                                   make uninstall leaves no file of PZ's
set -eu
mode=$1
build=$(cd "$2" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/pz-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "packagecheck: $*" >&2; exit 1; }

case $mode in
deb)
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack could not make the package"; }
  deb=$(ls "$work"/out/pz_*.deb)
  lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian finds errors"; }
  apt-get -s install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "the dependencies do not resolve"; }
  for name in README.md README.ja.md copyright changelog.gz; do
    dpkg-deb -c "$deb" | grep -q "/usr/share/doc/pz/$name\$" || fail "the package lacks /usr/share/doc/pz/$name"
  done
  # A dpkg database of its own: the package goes in and out of $work/root.
  root=$work/root
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  : >"$root/var/lib/dpkg/status"
  dpkg_root() { dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless --log=/dev/null "$@"; }
  dpkg_root -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg could not install it"; }
  "$root/usr/bin/pz-run" --version | grep -q '^pz-run (PZ) ' || fail "the installed pz-run does not run"
  printf 'pen 1\nrun 100\n' >"$work/p.txt"
  "$root/usr/bin/pz-run" --png "$work/p.png" "$work/p.txt" || fail "the installed pz-run does not draw"
  [ -f "$root/usr/share/pz/demo1.txt" ] && [ -f "$root/usr/share/pz/Help/DORuzaViraz.html" ] ||
    fail "the examples or the help are not installed"
  dpkg_root -r pz >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg could not remove it"; }
  left=$(find "$root/usr" -type f 2>/dev/null | head -5)
  [ -z "$left" ] || fail "removing the package left $left"
  ;;
install)
  prefix=$work/prefix
  make -s -C "$source_dir" install BUILD="$build" PREFIX="$prefix" >"$work/make.log" 2>&1 ||
    { cat "$work/make.log" >&2; fail "make install failed"; }
  for file in bin/pz bin/pz-run share/pz/demo1.txt share/doc/pz/README.md share/man/man1/pz-run.1.gz; do
    [ -f "$prefix/$file" ] || fail "make install did not write $file"
  done
  : >"$prefix/bin/someone-elses"  # a file that is not PZ's stays
  make -s -C "$source_dir" uninstall BUILD="$build" >"$work/make.log" 2>&1 ||
    { cat "$work/make.log" >&2; fail "make uninstall failed"; }
  left=$(find "$prefix" -type f ! -name someone-elses | head -5)
  [ -z "$left" ] || fail "make uninstall left $left"
  [ -f "$prefix/bin/someone-elses" ] || fail "make uninstall removed a file that is not PZ's"
  for folder in share/pz share/doc/pz; do
    [ ! -e "$prefix/$folder" ] || fail "make uninstall left the folder $folder"
  done
  ;;
*) fail "unknown mode $mode" ;;
esac
