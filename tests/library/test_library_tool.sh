#!/bin/bash
# zandrel-library end to end on a small book (the ten built-in problems, a centre position and
# a tree without moves): what it keeps and leaves out, that the output is the same bytes on one
# thread and on two, that what it writes the solver proves again, and its refusals.
#
#   test_library_tool.sh ZANDREL_LIBRARY ZANDREL_RECORD SOURCE_DIR
set -u
library=${1:?usage: test_library_tool.sh ZANDREL_LIBRARY ZANDREL_RECORD SOURCE_DIR}
record=${2:?}
source=${3:?}
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

book=$work/ten-and-two.sgf
cat "$source"/problems/sgf/*.sgf >"$book"
printf '(;SZ[19]AB[ee][fe][ef]AW[ge][gf][fg];B[ff])\n(;SZ[19]AB[aa])\n' >>"$book"
mkdir "$work/one" "$work/two"
"$library" --nodes 50000 --jobs 1 --out "$work/one" "$book" 2>"$work/one.err" ||
  fail "one thread: status $?: $(cat "$work/one.err")"
"$library" --nodes 50000 --jobs 2 --out "$work/two" "$book" 2>"$work/two.err" ||
  fail "two threads: status $?: $(cat "$work/two.err")"
diff -r "$work/one" "$work/two" >"$work/diff" || fail "one and two threads differ: $(cat "$work/diff")"

for file in ten-and-two.sgf left-out.txt disagreements.txt figures.txt; do
  [ -s "$work/one/$file" ] || fail "$file is missing or empty"
done
grep -q '^Ten And Two (ten-and-two.sgf): 10 of 12 problems kept$' "$work/one/figures.txt" ||
  fail "figures: $(cat "$work/one/figures.txt")"
grep -q '^ten-and-two 11: a centre position: ' "$work/one/left-out.txt" ||
  fail "the centre position is not listed: $(cat "$work/one/left-out.txt")"
grep -q '^ten-and-two 12: not a problem: no moves: ' "$work/one/left-out.txt" ||
  fail "the tree without moves is not listed: $(cat "$work/one/left-out.txt")"
[ "$(grep -c '^(;FF' "$work/one/ten-and-two.sgf")" = 10 ] || fail "not ten game trees written"
grep -q 'GN\[Ten And Two 10\]C\[Black to kill. Grade [1-9] of 9.\]' "$work/one/ten-and-two.sgf" ||
  fail "problem 10 (to kill) has no title, task or grade"
grep -q '^\[11/11\] ' "$work/one.err" || fail "no progress on stderr: $(head -3 "$work/one.err")"
"$record" check --prove "$work/one/ten-and-two.sgf" >"$work/prove.out" 2>&1 ||
  fail "check --prove: $(cat "$work/prove.out")"

# Wrong uses: a message and status 2; a book that cannot be read: status 1.
while IFS='|' read -r arguments status message; do
  # shellcheck disable=SC2086
  "$library" $arguments >"$work/out" 2>"$work/err"
  got=$?
  [ "$got" = "$status" ] || fail "$arguments: status $got, expected $status"
  grep -qF -- "$message" "$work/err" || fail "$arguments: stderr lacks \"$message\": $(cat "$work/err")"
done <<CASES
--out $work $book --nodes|2|--nodes needs a value
--out $work --nodes -5 $book|2|--nodes -5: not a positive number
--out $work --jobs 0 $book|2|--jobs 0: not a positive number
--out $work --frobnicate $book|2|unknown option --frobnicate
$book|2|usage: zandrel-library
--out $work $work/missing.sgf|1|missing.sgf: cannot read
--out $book/inside $book|1|inside: cannot write there
CASES

# A folder that is not there yet is made.
"$library" --nodes 2000 --every 5 --out "$work/new/deeper" "$book" 2>"$work/new.err" ||
  fail "a new folder: status $?: $(cat "$work/new.err")"
[ -s "$work/new/deeper/figures.txt" ] || fail "a new folder: no figures written"

[ "$failures" = 0 ] || exit 1
echo "library tool: passed"
