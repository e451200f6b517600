#!/usr/bin/env bash
# Collections in the program through zandrel-script: opened before the start and by a drop,
# commands over the collection, and the problem number kept per collection beside the built-in
# problems' own.
set -u -o pipefail
script=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
unset LC_ALL LC_MESSAGES LANG
export ZANDREL_REGISTRY="$work/settings.reg"
sgf="$source_dir/problems/sgf"

# A folder of three problems (natural order: 2, 10, then the subfolder's) and a broken file.
mkdir -p "$work/set/sub" "$work/other"
cp "$sgf/02-bent-three.sgf" "$work/set/2.sgf"
cp "$sgf/10-second-line-five.sgf" "$work/set/10.sgf"
cp "$sgf/01-straight-three.sgf" "$work/set/sub/1.sgf"
printf '(;AB[aa])' >"$work/set/broken.sgf"
cp "$sgf/05-bent-three-edge.sgf" "$work/other/only.sgf"
record() { sed -n "$1p" "$source_dir/problems/catalogue.txt"; }

# last_dump INPUT: the last line the session prints; stderr in $work/err.
last_dump() { printf '%s\n' "$1" | "$script" 2>"$work/err" | tail -n 1; }
# expect NAME INPUT PATTERN...: each PATTERN (grep -F) is in the last dump.
expect() {
  local name=$1 input=$2; shift 2
  local last
  last=$(last_dump "$input") || { fail "$name: status $?: $(cat "$work/err")"; return; }
  for pattern in "$@"; do
    grep -Fq -- "$pattern" <<<"$last" || fail "$name: lacks $pattern in: ${last:0:300}"
  done
}

rm -f "$ZANDREL_REGISTRY"
expect "a folder in natural order" "collection $work/set
start
dump" '"problemNumber": 1,' '"problemCount": 3,'
grep -q "broken.sgf:1:2: skipped: the game tree holds no moves" "$work/err" &&
  grep -q "zandrel: 3 of 4 problems opened, 1 skipped" "$work/err" ||
  fail "the broken file is not told: $(cat "$work/err")"

# The problem opened is the built-in one of the same file: the same texts and the same board.
problem_of() { grep -o '"setupText": .*"nodeCount"\|"board": \[[^]]*\]'; }
expect_same_problem() {
  local name=$1 collection_input=$2 builtin=$3
  local a b
  a=$(last_dump "$collection_input" | problem_of)
  b=$(last_dump "saved none
start
problem $(record "$builtin")
dump" | problem_of)
  [ -n "$a" ] && [ "$a" = "$b" ] || fail "$name: the collection's problem differs from built-in $builtin"
}
rm -f "$ZANDREL_REGISTRY"
expect_same_problem "problem 1 is 2.sgf" "collection $work/set
start
dump" 2
expect_same_problem "next wraps at the collection's end" "collection $work/set
start
command 40005
command 40005
command 40005
command 40005
dump" 10
expect_same_problem "select 3 is the subfolder's" "collection $work/set
start
dialog 3
command 40006
dump" 1

# The number is kept per collection; the built-in problems keep theirs where they always had it.
rm -f "$ZANDREL_REGISTRY"
last_dump $'saved 7\nstart\nquit' >/dev/null
last_dump "collection $work/set
start
dialog 3
command 40006
quit" >/dev/null
expect "the collection's number" "collection $work/set
start
dump" '"problemNumber": 3,' '"problemCount": 3,'
expect "the built-in number" $'start\ndump' '"problemNumber": 7,' '"problemCount": 10,'
grep -q '^"CurrentProblemNo"=dword:00000007' "$ZANDREL_REGISTRY" &&
  grep -q '^\[HKEY_CURRENT_USER\\Software\\Kelvaro\\Zandrel\\Collections\\[0-9a-f]\{16\}\]' \
    "$ZANDREL_REGISTRY" || fail "settings file: $(cat "$ZANDREL_REGISTRY")"

# A drop opens the new collection: the old one's number is saved, the new one's read.
rm -f "$ZANDREL_REGISTRY"
expect "a drop" "collection $work/set
start
command 40005
drop $work/other
dump" '"problemNumber": 1,' '"problemCount": 1,'
expect "after the drop, the first collection's number was kept" "collection $work/set
start
dump" '"problemNumber": 2,'
expect "a drop of nothing playable changes nothing" "start
command 40005
drop $work/set/broken.sgf
dump" '"problemNumber": 2,' '"problemCount": 10,'
grep -q "zandrel: no problem could be opened from $work/set/broken.sgf" "$work/err" ||
  fail "a bad drop is not told: $(cat "$work/err")"

# Nothing to open: status 1 and a message.
printf 'collection %s\n' "$work/none" | "$script" >/dev/null 2>"$work/err"
status=$?
[ "$status" -eq 1 ] && grep -q "none: cannot open: No such file" "$work/err" ||
  fail "a missing collection: status $status: $(cat "$work/err")"
printf 'start\ncollection %s\n' "$work/set" | "$script" >/dev/null 2>"$work/err"
[ $? -eq 2 ] || fail "collection after start is not refused"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "collection sessions: all passed"
