#!/bin/bash
# The shipped library proved again: every Nth problem of each book (all with N = 1, as `make
# library-check` does) through `zandrel-record check --prove`, and each book's count against
# figures.txt, so a library edited by hand or written by an older build is caught.
#
#   check_library.sh ZANDREL_RECORD LIBRARY_DIR N
set -u
record=${1:?usage: check_library.sh ZANDREL_RECORD LIBRARY_DIR N}
library=${2:?}
every=${3:?}
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

books=0
for book in xuanxuan-qijing guanzi-pu gokyo-shumyo gokyo-seimyo; do
  file=$library/$book.sgf
  [ -f "$file" ] || { fail "$file is missing"; continue; }
  count=$(grep -c '^(;FF' "$file")
  grep -q "($book.sgf): $count of [0-9]* problems kept\$" "$library/figures.txt" ||
    fail "$book: $count problems, which figures.txt does not say"
  [ "$count" -gt 0 ] || continue
  books=$((books + 1))
  # Each problem is one game tree starting a line with "(;FF"; take every Nth.
  awk -v every="$every" '/^\(;FF/ { n++ } (n - 1) % every == 0' "$file" >"$work/$book.sgf"
  if ! "$record" check --prove "$work/$book.sgf" >"$work/out" 2>&1; then
    fail "$book: $(grep -v ': proved:' "$work/out" | head -n 20)"
  fi
  proved=$(grep -c ': proved: ' "$work/out")
  echo "$book: $proved of $count problems proved again"
done
[ "$books" -gt 0 ] || fail "no book holds a problem"
[ "$failures" = 0 ] || exit 1
