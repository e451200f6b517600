#!/usr/bin/env bash
# The words beside the board and the progress, through zandrel-script: the task as posed after
# the colours were swapped, the author's comments on the refutation and on the correct line, the
# progress of each problem kept across runs, and the key to the next problem not yet solved.
set -u -o pipefail
script=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
unset LC_ALL LC_MESSAGES LANG
export ZANDREL_REGISTRY="$work/settings.reg"
fixtures="$source_dir/tests/tools/fixtures"
white="$fixtures/white-lives.sgf"

# last_dump INPUT: the last line the session prints.
last_dump() { printf '%s\n' "$1" | "$script" 2>"$work/err" | tail -n 1; }
field() { grep -o "\"$1\": \"[^\"]*\"" <<<"$2" | head -n 1 | sed 's/^"[^"]*": "\(.*\)"$/\1/'; }
number() { grep -o "\"$1\": [0-9]*" <<<"$2" | head -n 1 | sed 's/.*: //'; }
expect_field() {
  local name=$1 dump=$2 key=$3 wanted=$4 got
  got=$(field "$key" "$dump")
  [ "$got" = "$wanted" ] || fail "$name: $key is \"$got\", expected \"$wanted\""
}

# The taps of a point (column, row) on the board the first dump shows.
first=$(last_dump "collection $white
start
dump")
cell=$(number cellSize "$first") radius=$(number stoneRadius "$first")
tap() { echo "tap $(((${1} - 1) * cell + radius)) $(((${2} - 1) * cell + radius))"; }

# White to play in the file: posed as Black to live, the title and the root comment as written.
expect_field "swapped task" "$first" task "Black to live"
expect_field "title" "$first" title "White lives"
expect_field "root comment" "$first" comment "White to live."
expect_field "window title" "$first" windowTitle "Zandrel — 1/1 · Black to live"

# A wrong move: the reply's comment (the refutation) is shown.
rm -f "$ZANDREL_REGISTRY"
wrong=$(last_dump "collection $white
start
$(tap 1 1)
dump
quit")
expect_field "refutation" "$wrong" comment "Black takes the eye point: one eye only."
expect_field "tried" "$wrong" state "tried"

# The correct move in the next run: the correct line's comment; the failure kept from the run
# before means it was not solved at the first try.
correct=$(last_dump "collection $white
start
$(tap 2 1)
dump")
expect_field "correct line" "$correct" comment "Correct: two eyes."
expect_field "after a failure" "$correct" state "solvedAfterHelp"
expect_field "progress text" "$correct" text "All 1 problems solved"

# Progress is saved with the problem number: at the quit (and SIGINT, SIGTERM, SIGHUP).
# Progress of the built-in problems, kept across runs: 1 at the first try, 2 after a takeback,
# 3 tried; "u" then opens the next problem not solved (3), and from there 4.
rm -f "$ZANDREL_REGISTRY"
builtin_first=$(last_dump $'start\ndump')
bcell=$(number cellSize "$builtin_first") bradius=$(number stoneRadius "$builtin_first")
btap() { echo "tap $(((${1} - 1) * bcell + bradius)) $(((${2} - 1) * bcell + bradius))"; }
# Problem 1 (straight three): B2 of the record's first correct move is column 2, row 1.
last_dump "start
$(btap 2 1)
quit" >/dev/null
run2=$(last_dump "start
dump")
expect_field "kept: solved at the first try" "$run2" state "solvedFirstTry"
[ "$(number solved "$(grep -o '"progress": {[^}]*}' <<<"$run2")")" = 1 ] ||
  fail "kept: one problem solved: $(grep -o '"progress": {[^}]*}' <<<"$run2")"
[ "$(number lastDay "$run2")" -gt 20000 ] || fail "kept: no day of the last attempt"
# Problem 2 (bent three): the wrong B1, its refutation, a takeback, then the correct A1.
last_dump "saved 2
start
$(btap 2 1)
command 40010
$(btap 1 1)
dump
quit" >"$work/two"
expect_field "after a takeback" "$(cat "$work/two")" state "solvedAfterHelp"
# Problem 3 (pyramid four): the wrong A1 only.
last_dump "saved 3
start
$(btap 1 1)
quit" >/dev/null
run3=$(last_dump $'saved 3\nstart\ndump')
expect_field "kept: tried" "$run3" state "tried"
[ "$(number solved "$(grep -o '"progress": {[^}]*}' <<<"$run3")")" = 2 ] ||
  fail "kept: two problems solved: $(grep -o '"progress": {[^}]*}' <<<"$run3")"
nextu=$(last_dump $'saved 1\nstart\nkey 117\ndump')
[ "$(number problemNumber "$nextu")" = 3 ] || fail "u from 1: problem $(number problemNumber "$nextu")"
nextu=$(last_dump $'saved 3\nstart\nkey 117\ndump')
[ "$(number problemNumber "$nextu")" = 4 ] || fail "u from 3: problem $(number problemNumber "$nextu")"
grep -q '^"Progress"=hex:' "$ZANDREL_REGISTRY" || fail "no progress in the settings: $(cat "$ZANDREL_REGISTRY")"
grep -q '^"CurrentProblemNo"=dword:' "$ZANDREL_REGISTRY" || fail "the number is gone"

# Chinese comments come through as UTF-8.
zh=$(last_dump "collection $fixtures/chinese-comments.sgf
start
$(tap 1 1)
dump")
expect_field "chinese refutation" "$zh" comment "失败：白点眼，只有一只眼。"
expect_field "chinese title" "$zh" title "活棋"

# A comment longer than the words' room (2047 bytes) is cut at a whole character: 682 of the
# 1000 three-byte characters, none of them broken into an escaped byte.
long_comment=$(printf '黑%.0s' $(seq 1000))
sed "s/C\[White to live.\]/C[$long_comment]/" "$white" >"$work/long-comment.sgf"
long=$(last_dump "collection $work/long-comment.sgf
start
dump")
cut=$(field comment "$long")
[ "$(printf '%s' "$cut" | wc -c)" -eq 2046 ] ||
  fail "long comment: $(printf '%s' "$cut" | wc -c) bytes, expected 2046"
[ "$cut" = "$(printf '黑%.0s' $(seq 682))" ] || fail "long comment: not 682 whole characters"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "words and progress: all passed"
