#!/usr/bin/env bash
# zandrel-record: the catalogue made from its SGF files, the SGF conventions it reads, its check of
# records, and its refusals of bad input; and zandrel-solver-survey's refusals of bad numbers.
set -u -o pipefail
tool=$1
source=$2
survey=$3
fixtures=$source/tests/problems/fixtures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset ZANDREL_SCREEN  # the trainer's default screen decides the shown board
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run ARGS...: runs the tool; stdout in $work/out, stderr in $work/err, status in $status.
run() {
  "$tool" "$@" >"$work/out" 2>"$work/err"
  status=$?
}

# expect_same NAME A B: two texts are equal.
expect_same() {
  [ "$2" == "$3" ] || fail "$1: got [$2], wanted [$3]"
}

# expect_refusal NAME STATUS PATTERN ARGS...: that status, PATTERN (grep -E) in stderr, no stdout.
expect_refusal() {
  local name=$1 wanted=$2 pattern=$3
  shift 3
  run "$@"
  [ "$status" -eq "$wanted" ] || fail "$name: status $status, wanted $wanted"
  grep -Eq -- "$pattern" "$work/err" || fail "$name: stderr lacks /$pattern/: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$name: wrote to stdout: $(cat "$work/out")"
}

encoded() { "$tool" encode "$@" 2>/dev/null; }

# ---- the catalogue ----

run encode "$source"/problems/sgf/*.sgf
[ "$status" -eq 0 ] || fail "encoding the catalogue: status $status: $(cat "$work/err")"
cmp -s "$work/out" "$source/problems/catalogue.txt" ||
  fail "problems/catalogue.txt differs from a fresh encode of problems/sgf/*.sgf"

run check "$source/problems/catalogue.txt"
expect_same "catalogue check" "$(cat "$work/out")" "problem 1: ok (5 nodes, depth 2, region 6x4)
problem 2: ok (5 nodes, depth 2, region 5x5)
problem 3: ok (7 nodes, depth 2, region 6x5)
problem 4: ok (5 nodes, depth 2, region 7x4)
problem 5: ok (5 nodes, depth 2, region 6x5)
problem 6: ok (7 nodes, depth 2, region 6x5)
problem 7: ok (17 nodes, depth 3, region 7x4)
problem 8: ok (19 nodes, depth 3, region 8x4)
problem 9: ok (18 nodes, depth 5, region 7x5)
problem 10: ok (36 nodes, depth 5, region 7x4)"
[ "$status" -eq 0 ] || fail "catalogue check: status $status"

# Every record decodes to SGF that encodes to the same record.
n=0
while IFS= read -r record; do
  n=$((n + 1))
  "$tool" decode "$record" >"$work/p$n.sgf" || fail "decode of catalogue line $n: status $?"
  expect_same "catalogue line $n round trip" "$(encoded "$work/p$n.sgf")" "$record"
done <"$source/problems/catalogue.txt"
expect_same "catalogue lines" "$n" 10

# ---- SGF conventions ----

line1=$(head -n 1 "$source/problems/catalogue.txt")
for f in corner-top-left corner-top-right corner-bottom-left corner-bottom-right \
  white-to-play white-moves-first syntax; do
  expect_same "$f is problem 1" "$(encoded "$fixtures/$f.sgf")" "$line1"
done

# A view box is the region, mirrored with the problem; its far corner sets the size.
sed 's/C\[/VW[ln:ss]C[/' "$fixtures/corner-bottom-right.sgf" >"$work/view.sgf"
run check "$(encoded "$work/view.sgf")"
expect_same "view box" "$(cat "$work/out")" "problem 1: ok (5 nodes, depth 2, region 8x6)"

run show "$(encoded "$fixtures/markers.sgf")"
expect_same "markers" "$(cat "$work/out")" "region 6 x 5, 1 Black and 1 White setup stones, 11 nodes
    A B C D E F
  1 . . . . . .
  2 . . . . . .
  3 . . X . . .
  4 . . . O . .
  5 . . . . . .
B A1 correct
B B1 correct
B C1 correct
B D1 wrong
B E1 correct
B A2 wrong
B B2 correct
B C2
  W E2 wrong
B D2
  W E2 correct"

passes=$(encoded "$fixtures/passes-empty.sgf")
expect_same "B[] and B[tt]" "$(encoded "$fixtures/passes-tt.sgf")" "$passes"
run show "$passes"
grep -q '^  W pass$' "$work/out" || fail "show: no White pass: $(cat "$work/out")"
grep -q '^B pass$' "$work/out" || fail "show: no Black pass: $(cat "$work/out")"
run decode "$passes"
expect_same "decode" "$(cat "$work/out")" "(;FF[4]GM[1]SZ[19]PL[B]VW[aa:ee]AB[cc]AW[dd]
(;B[bb];W[tt];B[ba]C[Correct])
(;B[tt];W[bb]C[Wrong]))"
run check "$passes"
expect_same "passes check" "$(cat "$work/out")" "problem 1: ok (5 nodes, depth 3, region 5x5)"

# A problem whose "Success" can never come is skipped, saying where; a move that can never be
# played is written, with a warning.
run encode "$fixtures/unsolvable.sgf" "$fixtures/hidden.sgf"
[ "$status" -eq 1 ] || fail "encode of an unsolvable problem: status $status"
grep -q 'unsolvable.sgf:2:[0-9]*: skipped: "Success" can never come: the reply W\[ab\] has no answer' \
  "$work/err" || fail "no unsolvable refusal: $(cat "$work/err")"
grep -q 'hidden.sgf:3:2: warning: move 1 B\[bb\] can never be played' "$work/err" ||
  fail "no hidden-move warning: $(cat "$work/err")"
grep -q '1 of 2 problems encoded, 1 skipped' "$work/err" || fail "no count: $(cat "$work/err")"
expect_same "only the playable problem is written" "$(wc -l <"$work/out")" 1
# The record the unsolvable problem made before encode refused such problems, for the check.
echo "5:@F100@00E3OC\`D8940\`510" >"$work/doubtful.txt"
cat "$work/out" >>"$work/doubtful.txt"

# ---- check ----

{
  cat "$work/doubtful.txt"
  echo "?:@N100D00E1O10" # Black plays onto the White stone at D4
  echo "0000"
  echo ""
  echo "$line1" | tr 0 '~'
  echo "$line1"
} >"$work/records.txt"
run check "$work/records.txt"
[ "$status" -eq 1 ] || fail "failing check: status $status"
expect_same "failing check" "$(cat "$work/out")" 'problem 1: FAIL: after the correct node 1 (move 1, B B2), the reply node 4 (move 2, W A2) reaches no correct leaf: "Success" can never come
problem 2: FAIL: node 2 (move 1, B B2) can never be played: node 1 (move 1, B B2) takes the same move first
problem 3: FAIL: node 1 (move 1, B D4) is illegal: the point is taken
problem 4: FAIL: region fields 0 x 0 are outside 3..19; the record holds 3 bytes, fewer than its header; no line ends correct: "Success" can never come
problem 5: FAIL: an empty record
problem 6: FAIL: character 7 ("~") is not a record character "0".."o"
problem 7: ok (5 nodes, depth 2, region 6x4)'

# ---- refusals ----

expect_refusal "no arguments" 2 '^usage: zandrel-record encode'
expect_refusal "encode without files" 2 '^usage:' encode
expect_refusal "unknown command" 2 'unknown command "frobnicate"' frobnicate x
expect_refusal "unreadable file" 1 "^$work/none.sgf: cannot read: No such file" encode "$work/none.sgf"
expect_refusal "a folder" 1 "^$work: cannot read: it is a folder" encode "$work"
# What is cut from a file and what is skipped makes the status 1; the rest is still written.
run encode "$fixtures/broken.sgf"
[ "$status" -eq 1 ] || fail "broken SGF: status $status"
grep -q 'broken.sgf:2:9: a value opened here is never closed: the rest is lost' "$work/err" ||
  fail "broken SGF: $(cat "$work/err")"
printf 'hello' >"$work/hello.sgf"
expect_refusal "not SGF" 1 'hello.sgf: no game tree: not an SGF file' encode "$work/hello.sgf"
expect_refusal "setup in the tree" 1 'setup-in-tree.sgf:2:14: skipped: setup AB\[ee\] inside the tree' \
  encode "$fixtures/setup-in-tree.sgf"
expect_refusal "occupied point" 1 'illegal-taken.sgf:4:1: skipped: move 2 W\[cc\] is illegal: the point is taken' \
  encode "$fixtures/illegal-taken.sgf"
expect_refusal "suicide" 1 'illegal-suicide.sgf:2:8: skipped: move 2 W\[aa\] is illegal: suicide' \
  encode "$fixtures/illegal-suicide.sgf"
printf '(;FF[4]AB[cc]AW[dd];B[zz])' >"$work/offboard.sgf"
expect_refusal "move off the board" 1 'offboard.sgf:1:21: skipped: move B\[zz\]: not a point of the 19 x 19 board' \
  encode "$work/offboard.sgf"
run encode "$fixtures/markers.sgf" "$fixtures/illegal-suicide.sgf"
[ "$status" -eq 1 ] || fail "a bad file among good ones: status $status"
expect_same "a bad file costs only its own problems" "$(cat "$work/out")" "$(encoded "$fixtures/markers.sgf")"

# What the tolerant reader takes: an open tree, a collection, a property twice, a small board,
# one colour twice in a row (the other passed).
printf '(;AB[cc];B[bb]C[Correct]' >"$work/open.sgf"
run encode "$work/open.sgf"
[ "$status" -eq 0 ] && grep -q 'open.sgf:1:25: warning: the game tree begun at line 1 is not closed' "$work/err" ||
  fail "unclosed tree: status $status: $(cat "$work/err")"
printf '(;AB[cc];B[bb]C[Correct])\n(;AW[cc]PL[W];W[bb]C[Correct])\n(;AB[cc])' >"$work/three.sgf"
run encode "$work/three.sgf"
[ "$status" -eq 1 ] || fail "collection: status $status"
expect_same "a collection: one record a problem" "$(wc -l <"$work/out")" 2
grep -q 'three.sgf:3:2: problem 3: skipped: the game tree holds no moves' "$work/err" ||
  fail "collection: $(cat "$work/err")"
printf '(;FF[4]\n  C[x]AB[cc]C[y];B[bb]C[Correct])' >"$work/twice.sgf"
run encode "$work/twice.sgf"
expect_same "a property twice is one" "$status:$(cat "$work/out")" "0:$(printf '(;AB[cc];B[bb]C[Correct])' >"$work/once.sgf"; encoded "$work/once.sgf")"
run encode "$fixtures/small-board.sgf"
expect_same "a small board clear of its far edges" "$status" 0
run encode "$fixtures/out-of-turn.sgf"
[ "$status" -eq 0 ] && grep -q 'a pass put in where one colour plays twice' "$work/err" ||
  fail "out of turn: status $status: $(cat "$work/err")"

# Trees beyond the record's limits, made here: a line 78 moves deep, and 499 first moves.
{
  printf '(;FF[4]SZ[19]'
  for i in $(seq 78); do
    c=$(printf "\\x$(printf %x $((96 + (i - 1) % 19 + 1)))")
    r=$(printf "\\x$(printf %x $((96 + (i - 1) / 19 + 1)))")
    [ $((i % 2)) -eq 1 ] && printf ';B[%s%s]' "$c" "$r" || printf ';W[%s%s]' "$c" "$r"
  done
  printf ')\n'
} >"$work/deep.sgf"
expect_refusal "depth 78" 1 'deep.sgf:1:2: skipped: "Success" can never come: no line ends correct \(nothing is marked: the main line\): the lines longer than a record.s 77 moves were cut' \
  encode "$work/deep.sgf"
{
  printf '(;FF[4]SZ[19]'
  for i in $(seq 499); do printf '(;B[aa]C[Correct])'; done
  printf ')\n'
} >"$work/wide.sgf"
run encode "$work/wide.sgf"
[ "$status" -eq 0 ] && grep -q 'wide.sgf:1:1: taken: .*cut to fit a record: 498 of 499 moves kept' "$work/err" ||
  fail "500 entries: status $status: $(head -c 300 "$work/err")"

expect_refusal "decode of a broken record" 1 'argument 1: the record holds 3 bytes' decode 0000
expect_refusal "neither file nor record" 1 'no such file, and not a record text' show 'a~b'
expect_refusal "check of a missing file" 1 'none.txt: no such file, and not a record text' \
  check "$work/none.txt"

# ---- inputs that are empty, endless, huge or never written ----

# Each is refused with a message naming it, for every command, without waiting for a writer or
# reading past the tool's 16 MiB; `timeout` only guards the run (status 124: it hung).
: >"$work/empty.txt"
truncate -s 1500M "$work/sparse.txt"
mkfifo "$work/fifo"
while IFS='|' read -r input pattern; do
  for command in encode decode show check; do
    name="$command of $input"
    timeout 60 "$tool" "$command" "$input" >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" -ne 124 ] || { fail "$name: still running after 60 s"; continue; }
    [ "$status" -eq 1 ] || fail "$name: status $status, wanted 1"
    grep -Eq -- "^$input: $pattern\$" "$work/err" ||
      fail "$name: stderr lacks /$pattern/: $(head -c 300 "$work/err")"
    [ ! -s "$work/out" ] || fail "$name: wrote to stdout: $(head -c 300 "$work/out")"
  done
done <<END
$work/empty.txt|the input is empty
$work/fifo|the input is empty
/dev/zero|too large: the tool reads at most 16 MiB
$work/sparse.txt|too large: the tool reads at most 16 MiB
END
rm -f "$work/sparse.txt" "$work/fifo"

# A pipe with a writer is read like a file.
run encode <(cat "$fixtures/corner-top-left.sgf")
expect_same "encode from a pipe" "$status:$(cat "$work/out")" "0:$line1"

# One node of 300,000 properties the tool does not use: read in linear time, and ignored.
{
  printf '(;FF[4]GM[1]SZ[19]'
  awk 'BEGIN { n = 0
    for (a = 0; a < 26; a++) for (b = 0; b < 26; b++) for (c = 0; c < 26; c++)
      for (d = 0; d < 26 && n < 300000; d++) { printf "X%c%c%c%c[]", 65 + a, 65 + b, 65 + c, 65 + d; n++ } }'
  sed '1s/^(;FF\[4\]GM\[1\]SZ\[19\]//' "$fixtures/corner-top-left.sgf"
} >"$work/wide-node.sgf"
timeout 60 "$tool" encode "$work/wide-node.sgf" >"$work/out" 2>"$work/err"
status=$?
if [ "$status" -eq 124 ]; then
  fail "a node of 300000 properties: still encoding after 60 s"
else
  expect_same "a node of 300000 properties" "$status:$(cat "$work/out")" "0:$line1"
fi

# A view box given 300,000 times is the box once, not 108 million points: it fits in 1 GB of
# address space (not applied to a sanitizer build, whose shadow memory needs far more).
{
  printf '(;FF[4]GM[1]SZ[19]VW'
  awk 'BEGIN { for (i = 0; i < 300000; i++) printf "[aa:ss]" }'
  sed '1s/^(;FF\[4\]GM\[1\]SZ\[19\]//' "$fixtures/corner-top-left.sgf"
} >"$work/views.sgf"
sed '1s/^(;FF\[4\]GM\[1\]SZ\[19\]/&VW[aa:ss]/' "$fixtures/corner-top-left.sgf" >"$work/view-once.sgf"
limit=1000000
grep -q __asan_init "$tool" && limit=unlimited
(ulimit -v "$limit" && exec "$tool" encode "$work/views.sgf") >"$work/out" 2>"$work/err"
expect_same "a view box given 300000 times" "$?:$(cat "$work/out")" "0:$(encoded "$work/view-once.sgf")"

# A setup point given twice (Black C3, then White C3) keeps its first stone, as in the trainer.
run show '5:@D200T00E1FZn@40'
expect_same "setup point given twice" "$(sed -n 5p "$work/out")" "  3 . X X . ."

# ---- the solver: solve, check --prove, encode --complete ----

straight=$source/problems/sgf/01-straight-three.sgf
run solve "$straight"
expect_same "solve: status" "$status" 0
grep -q 'Black to live: correct' "$work/err" || fail "solve: no verdict: $(cat "$work/err")"
grep -q 'B\[ba\]C\[Correct\]' "$work/out" || fail "solve: no correct line: $(cat "$work/out")"
cp "$work/out" "$work/solved.sgf"
# What solve writes encodes, and the solver proves it again, line by line.
"$tool" encode "$work/solved.sgf" >"$work/solved.txt" 2>/dev/null || fail "solve: its SGF does not encode"
run check --prove "$work/solved.txt"
expect_same "check --prove of a solved tree" "$status:$(grep -c proved "$work/out")" "0:1"
run check --prove "$source/problems/catalogue.txt"
expect_same "check --prove of the catalogue" "$status:$(grep -c proved "$work/out")" "0:10"

# A wrong first move marked correct, and the correct one marked wrong: both named, status 1.
cat >"$work/wrong.sgf" <<'SGF'
(;FF[4]GM[1]SZ[19]PL[B]C[Black to live.]AB[da][ab][bb][cb][db]AW[ea][eb][ac][bc][cc][dc][ec]
(;B[aa];W[ca];B[ba]C[Correct])
(;B[ba];W[aa]C[Wrong]))
SGF
run check --prove "$work/wrong.sgf"
expect_same "check --prove: status" "$status" 1
grep -q '^  B A1: marked correct, but it is wrong: White answers W B1$' "$work/out" ||
  fail "check --prove: wrong first move not named: $(cat "$work/out")"
grep -q '^  B B1: marked wrong, but it reaches the goal' "$work/out" ||
  fail "check --prove: the working move not named: $(cat "$work/out")"

# encode --complete gives the main line every White defence and the wrong moves their replies.
cat >"$work/main-line.sgf" <<'SGF'
(;FF[4]GM[1]SZ[19]PL[B]C[Black to kill]AB[fa][fb][ac][bc][cc][dc][ec][fc]AW[ab][bb][cb][db][eb]
;B[ca];W[ba];B[ea])
SGF
run encode --complete "$work/main-line.sgf"
expect_same "encode --complete: status" "$status" 0
grep -q 'completed by the solver' "$work/err" || fail "encode --complete: $(cat "$work/err")"
"$tool" show "$(cat "$work/out")" >"$work/shown"
[ "$(grep -c correct "$work/shown")" -ge 2 ] || fail "encode --complete: one correct line: $(cat "$work/shown")"
grep -q 'wrong' "$work/shown" || fail "encode --complete: no refutation: $(cat "$work/shown")"

# A book that marks nothing, with the opponent's other reply answered and its main line ending
# on a reply: solve takes the main line alone (the tree it writes is its own) and says so.
cat >"$work/book.sgf" <<'SGF'
(;FF[4]GM[1]SZ[19]PL[B]C[Black to kill]AB[fa][fb][ac][bc][cc][dc][ec][fc]AW[ab][bb][cb][db][eb]
;B[ca](;W[ba];B[ea];W[da])(;W[ea];B[ba]))
SGF
run solve "$work/book.sgf"
expect_same "solve of a book's main line: status" "$status" 0
grep -q 'note: the main line alone, without its last move' "$work/err" ||
  fail "solve of a book's main line: no note: $(cat "$work/err")"
grep -q 'Black to kill: correct' "$work/err" || fail "solve of a book's main line: $(cat "$work/err")"
# The trainer poses the same book with every line: the opponent's other reply is an answered
# defence.
run encode "$work/book.sgf"
expect_same "encode of the book: status" "$status" 0

expect_refusal "solve --seconds without a number" 2 'not a number of seconds' solve --seconds x "$straight"
expect_refusal "solve of a file that is not SGF" 1 'not an SGF file' solve "$source/problems/catalogue.txt"

# ---- the solver's survey: numbers it cannot use are refused before any search ----

survey_refuses() {
  local name=$1 pattern=$2
  shift 2
  "$survey" "$@" "$straight" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 2 ] || fail "survey $name: status $status, wanted 2"
  grep -Eq -- "$pattern" "$work/err" || fail "survey $name: stderr lacks /$pattern/: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "survey $name: wrote to stdout: $(cat "$work/out")"
}
survey_refuses "--every of letters" '--every: "abc" is not a whole number of at least 1' --every abc
survey_refuses "--every 0" 'not a whole number of at least 1' --every 0
survey_refuses "--nodes of a fraction" '--nodes: "1.5" is not a whole' --nodes 1.5
survey_refuses "--seconds 0" '--seconds: "0" is not a number of seconds' --seconds 0
survey_refuses "--from below 0" '--from: "-1" is not a whole number of at least 0' --from -1
survey_refuses "--empty-max with a tail" '--empty-max: "3x"' --empty-max 3x
"$survey" --nodes 1000 --empty-min 0 --empty-max 40 "$straight" >"$work/out" 2>"$work/err" ||
  fail "survey of a small problem: status $?: $(cat "$work/err")"
grep -q '^problems 1$' "$work/out" || fail "survey of a small problem: $(cat "$work/out")"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
