#!/bin/bash
# The library as the program finds it: `zandrel --library` from the build folder (the source
# tree's books), with ZANDREL_LIBRARY first (its books shadow the same names), and with no library
# at all; a book opened by its name (through zandrel-script, which resolves names as the program
# does), a path of the same name winning, and a name nothing holds.
#
#   test_library_lookup.sh ZANDREL ZANDREL_SCRIPT SOURCE_DIR
set -u
zandrel=${1:?usage: test_library_lookup.sh ZANDREL ZANDREL_SCRIPT SOURCE_DIR}
script=${2:?}
source=${3:?}
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset ZANDREL_LIBRARY

# From the build folder: the source tree's books, each with its problem count.
shipped=$source/problems/library
"$zandrel" --library >"$work/list" 2>"$work/err" || fail "--library: status $?: $(cat "$work/err")"
for book in xuanxuan-qijing guanzi-pu gokyo-shumyo gokyo-seimyo; do
  count=$(grep -c '^(;FF' "$shipped/$book.sgf")
  [ "$count" -gt 0 ] || continue
  grep -Eq "^$book +$count problems  $shipped/$book.sgf\$" "$work/list" ||
    fail "--library does not list $book with $count problems: $(cat "$work/list")"
done

# A folder of one's own comes first and shadows the same name.
mkdir "$work/mine"
{ sed 's/GN\[[^]]*\]//' "$source/problems/sgf/01-straight-three.sgf" | sed 's/^(;FF\[4\]/(;GN[Mine 1]FF[4]/'
  cat "$source/problems/sgf/02-bent-three.sgf"; } >"$work/mine/gokyo-shumyo.sgf"
ZANDREL_LIBRARY=$work/mine "$zandrel" --library >"$work/list" 2>"$work/err"
[ "$(head -n 1 "$work/list")" = "gokyo-shumyo         2 problems  $work/mine/gokyo-shumyo.sgf" ] ||
  fail "ZANDREL_LIBRARY's book is not listed first: $(cat "$work/list")"
[ "$(grep -c '^gokyo-shumyo ' "$work/list")" = 1 ] || fail "a shadowed book is listed: $(cat "$work/list")"

# Opening by name; a path of the same name wins; a name nothing holds is told.
title() {
  (cd "$1" && printf 'collection %s\nstart\ndump\nquit\n' "$2" |
    ZANDREL_LIBRARY=$work/mine "$script" 2>"$work/err" |
    sed -n 's/.*"problemCount": \([0-9]*\).*"title": "\([^"]*\)".*/\1 \2/p')
}
[ "$(title "$work" gokyo-shumyo)" = "2 Mine 1" ] ||
  fail "the book is not opened by its name: $(title "$work" gokyo-shumyo) $(cat "$work/err")"
mkdir -p "$work/here/gokyo-shumyo"
cp "$source/problems/sgf/03-pyramid-four.sgf" "$work/here/gokyo-shumyo/"
[ "$(title "$work/here" gokyo-shumyo)" = "1 03 pyramid-four" ] ||
  fail "a folder of the book's name does not win: $(title "$work/here" gokyo-shumyo)"
(cd "$work" && printf 'collection no-such-book\n' | "$script" >/dev/null 2>"$work/err")
[ $? = 1 ] && grep -q "no-such-book: cannot open" "$work/err" ||
  fail "an unknown name: $(cat "$work/err")"
"$zandrel" no-such-book >/dev/null 2>"$work/err"
[ $? = 2 ] && grep -q "no-such-book: cannot open" "$work/err" ||
  fail "zandrel with an unknown name: $(cat "$work/err")"

# Wrong use, and a program with no library anywhere (outside a build folder, nothing installed).
"$zandrel" --library extra >/dev/null 2>"$work/err"
[ $? = 2 ] && grep -q -- "--library takes no arguments" "$work/err" || fail "--library extra"
mkdir -p "$work/prefix/bin" "$work/empty"
cp "$zandrel" "$work/prefix/bin/zandrel"
ZANDREL_LIBRARY=$work/empty "$work/prefix/bin/zandrel" --library >"$work/list" 2>"$work/err"
[ $? = 1 ] && grep -q "no library found" "$work/err" && grep -q "$work/prefix/share/zandrel/library" "$work/err" ||
  fail "no library: $(cat "$work/list" "$work/err")"
# Installed beside the program's prefix, it is found there.
mkdir -p "$work/prefix/share/zandrel/library"
cp "$work/mine/gokyo-shumyo.sgf" "$work/prefix/share/zandrel/library/"
"$work/prefix/bin/zandrel" --library >"$work/list" 2>"$work/err"
[ "$(cat "$work/list")" = "gokyo-shumyo         2 problems  $work/prefix/share/zandrel/library/gokyo-shumyo.sgf" ] ||
  fail "the installed library is not found: $(cat "$work/list" "$work/err")"

[ "$failures" = 0 ] || exit 1
echo "library lookup: passed"
