#!/bin/bash
# The Debian package: made by CPack from the build, with dependencies found by dpkg-shlibdeps;
# installed by dpkg into a throw-away root, its programs run from there, and purged without a file
# left behind.
#
#   install_remove.sh BUILD_DIR VERSION WORK_FOLDER
set -u
build=${1:?usage: install_remove.sh BUILD_DIR VERSION WORK}
version=${2:?}
work=${3:?}
if [ "$(id -u)" != 0 ]; then
  echo "install_remove: skipped: dpkg installs into a root only as root" >&2
  exit 77
fi
rm -rf "$work" && mkdir -p "$work" || exit 2
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# dpkg looks for ldconfig and its kind on the PATH, which a test's environment may lack.
export PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
fi
deb=$(echo "$work"/out/zandrel_"$version"_*.deb)
[ -f "$deb" ] || { echo "FAIL: no zandrel_${version}_*.deb in $work/out" >&2; exit 1; }

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libsdl2-2.0-0 libpng16-16 libstdc++6; do
  [[ $depends == *"$library "* ]] || fail "Depends lacks $library: $depends"
done

root="$work/root"
admin="$root/var/lib/dpkg"
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
: >"$admin/status"
: >"$admin/available"
# The root holds no other package: its dependencies are the machine's.
dpkg_root() { dpkg --root="$root" --log=/dev/null --force-depends "$@"; }
if ! dpkg_root -i "$deb" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: dpkg -i" >&2
  exit 1
fi
dpkg_root -s zandrel 2>/dev/null | grep -qx 'Status: install ok installed' ||
  fail "dpkg does not list zandrel as installed"

for file in bin/zandrel bin/zandrel-record bin/zandrel-script \
            share/applications/zandrel.desktop share/metainfo/example.zandrel.Zandrel.metainfo.xml \
            share/man/man1/zandrel.1.gz share/man/man1/zandrel-record.1.gz \
            share/man/man1/zandrel-script.1.gz share/doc/zandrel/copyright \
            share/doc/zandrel/changelog.gz share/icons/hicolor/scalable/apps/zandrel.svg; do
  [ -s "$root/usr/$file" ] || fail "not installed: /usr/$file"
done
for size in 16 22 24 32 48 64 128 256 512; do
  icon="$root/usr/share/icons/hicolor/${size}x$size/apps/zandrel.png"
  # The PNG header's width and height, bytes 16..23.
  [ "$(od -An -tu1 -j16 -N8 "$icon" 2>/dev/null | tr -s ' ')" = " 0 0 $((size >> 8)) $((size & 255)) 0 0 $((size >> 8)) $((size & 255))" ] ||
    fail "icon ${size}x$size missing or of another size"
done
# Compressed without name or time stamp (bytes 4..7 of a gzip header), so builds are identical.
for file in "$root"/usr/share/man/man1/*.gz "$root/usr/share/doc/zandrel/changelog.gz"; do
  gzip -t "$file" || fail "$file: not a gzip file"
  [ "$(od -An -tx1 -j3 -N5 "$file" | tr -d ' ')" = 0000000000 ] || fail "$file: name or time stamp in the gzip header"
done

line=$("$root/usr/bin/zandrel" --version | head -n 1)
[ "$line" = "zandrel $version" ] || fail "installed zandrel --version: \"$line\""
line=$("$root/usr/bin/zandrel-record" --help | head -n 1)
[[ $line == "usage: zandrel-record "* ]] || fail "installed zandrel-record --help: \"$line\""
line=$("$root/usr/bin/zandrel-script" --version | head -n 1)
[ "$line" = "zandrel-script $version" ] || fail "installed zandrel-script --version: \"$line\""
# The library: each book with problems installed, and listed by the installed program as found
# beside it (unset ZANDREL_LIBRARY: the test's own environment has none, but be sure).
source_library=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")/problems/library
for book in "$source_library"/*.sgf; do
  name=$(basename "$book" .sgf)
  installed="$root/usr/share/zandrel/library/$name.sgf"
  cmp -s "$book" "$installed" || fail "the book $name is not installed as /usr/share/zandrel/library/$name.sgf"
  count=$(grep -c '^(;FF' "$book")
  [ "$count" -gt 0 ] || continue
  env -u ZANDREL_LIBRARY "$root/usr/bin/zandrel" --library | grep -Eqx "$name +$count problems  $installed" ||
    fail "installed zandrel --library does not list $name: $(env -u ZANDREL_LIBRARY "$root/usr/bin/zandrel" --library 2>&1)"
done

if ! dpkg_root --purge zandrel >"$work/purge.log" 2>&1; then
  cat "$work/purge.log" >&2
  fail "dpkg --purge"
fi
dpkg_root -s zandrel >/dev/null 2>&1 && fail "zandrel still listed after the purge"
left=$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/lib' -not -path './var/lib/dpkg*')
[ -z "$left" ] || fail "left behind after the purge: $left"

[ "$failures" = 0 ] || exit 1
rm -rf "$root"
echo "package: $(basename "$deb") installed, run and purged"
