#!/bin/bash
# The desktop entry, the AppStream metadata and the manual pages as the validators read them; a
# broken copy of each must be refused, so a validator that passes everything is caught too.
# AppStream is validated without the network: the screenshot and home page URLs are the project's
# site, which a test cannot reach.
#
#   metadata.sh DESKTOP_FILE METAINFO_FILE MAN_FOLDER WORK_FOLDER
set -u
desktop=${1:?usage: metadata.sh DESKTOP METAINFO MAN_FOLDER WORK}
metainfo=${2:?}
manuals=${3:?}
work=${4:?}
rm -rf "$work" && mkdir -p "$work" || exit 2
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# desktop-file-validate: no errors, and no warnings or hints either (it exits 0 on those).
check_desktop() {
  local output
  output=$(desktop-file-validate "$1" 2>&1) && [ -z "$output" ] || {
    echo "$output"
    return 1
  }
}
output=$(check_desktop "$desktop") || fail "desktop-file-validate $desktop: $output"
grep -qx 'MimeType=application/x-go-sgf;' "$desktop" || fail "$desktop: no SGF MimeType"
grep -qx 'Exec=zandrel %F' "$desktop" || fail "$desktop: Exec does not pass the files (%F)"
sed 's/^Type=Application$/Type=Program/' "$desktop" >"$work/broken.desktop"
check_desktop "$work/broken.desktop" >/dev/null && fail "a desktop entry of Type=Program passed"

# appstreamcli: fails on warnings and errors; infos (the id's top-level domain) are allowed.
output=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) ||
  fail "appstreamcli validate $metainfo: $output"
sed '/<launchable/d' "$metainfo" >"$work/broken.metainfo.xml"
appstreamcli validate --no-net "$work/broken.metainfo.xml" >/dev/null 2>&1 &&
  fail "metadata of an application that names no desktop entry passed"
# What the validator takes as optional, and a software centre shows: checked here.
for element in '<content_rating type="oars-1.1"' '<project_license>MIT</project_license>' \
               '<screenshot type="default">' '<launchable type="desktop-id">zandrel.desktop<'; do
  grep -qF "$element" "$metainfo" || fail "$metainfo lacks $element"
done

# groff in its strictest warning mode: no warning for any page.
pages=0
for page in "$manuals"/*.1; do
  pages=$((pages + 1))
  output=$(groff -man -t -ww -z "$page" 2>&1)
  [ -z "$output" ] || fail "groff -ww $page: $output"
done
[ "$pages" = 3 ] || fail "$pages manual pages in $manuals, expected 3"
printf '.TH X 1\n.SH NAME\n.BX x\n' >"$work/broken.1"
[ -n "$(groff -man -ww -z "$work/broken.1" 2>&1)" ] || fail "a page with an unknown macro passed"

[ "$failures" = 0 ] || exit 1
echo "metadata: desktop entry, AppStream metadata and $pages manual pages valid"
