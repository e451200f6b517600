#!/bin/bash
# The single-instance name when it cannot be had as usual: held by another user (who can bind any
# abstract name), bound by a socket that takes no requests, or too long a ZANDREL_INSTANCE. None
# of these is another copy: the program says what is wrong on stderr and starts all the same,
# rather than ending with status 0 and no window. SDL's dummy display; names of this test's own.
#
#   instance_claims.sh ZANDREL HELPER OUTDIR
set -u
zandrel=$(realpath "$1") helper=$(realpath "$2") outdir=$(realpath -m "$3")
rm -rf "$outdir"
mkdir -p "$outdir"
failures=0
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ZANDREL_READY=1
unset ZANDREL_REGISTRY

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

fresh() {
  case_dir="$outdir/$1"
  mkdir -p "$case_dir/home"
  export HOME="$case_dir/home" XDG_CONFIG_HOME="$case_dir/config"
  export ZANDREL_INSTANCE="zandrel-claims-$1-$$-$RANDOM"
}

# Waits (bounded) until FILE has a line matching PATTERN, or the process PID ends.
wait_for_line() {
  local file=$1 pattern=$2 pid=$3
  for _ in $(seq 400); do
    grep -q "$pattern" "$file" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || { grep -q "$pattern" "$file" 2>/dev/null; return; }
    sleep 0.025
  done
  return 1
}

stop() {
  kill -9 "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

# The program must show its window and say, on stderr, what PATTERN matches; then it is closed
# and must end with status 0. CONTEXT names the case.
expect_start_with_message() {
  local context=$1 pattern=$2 pid status
  timeout -s KILL 30 "$zandrel" >"$case_dir/program.out" 2>"$case_dir/program.err" &
  pid=$!
  if ! wait_for_line "$case_dir/program.out" '^ready' "$pid"; then
    wait "$pid"
    fail "$context: the program did not start (status $?)"
    cat "$case_dir/program.err"
    return
  fi
  grep -q "^zandrel: .*$pattern" "$case_dir/program.err" ||
    { fail "$context: no message matching \"$pattern\""; cat "$case_dir/program.err"; }
  kill -TERM "$pid"
  wait "$pid"
  status=$?
  [ $status -eq 0 ] || fail "$context: the program ended with status $status"
}

# ---- another user holds the name ----

# Only root can be another user here.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1; then
  fresh stranger
  setpriv --reuid=65534 --regid=65534 --clear-groups "$helper" hold \
    >"$case_dir/hold.out" 2>"$case_dir/hold.err" &
  holder=$!
  if wait_for_line "$case_dir/hold.out" '^claimed' "$holder"; then
    out=$("$helper" claim 2>"$case_dir/claim.err")
    status=$?
    [ $status -eq 0 ] && [ "$out" = unguarded ] || fail "stranger: claim gave \"$out\", status $status"
    grep -q '^zandrel: .*another user (uid 65534)' "$case_dir/claim.err" ||
      fail "stranger: the claim did not name the other user"
    "$helper" running && fail "stranger: another user's socket counts as a copy running"
    "$helper" raise && fail "stranger: another user's socket took a raise"
    expect_start_with_message "stranger" "another user (uid 65534)"
    grep -q '^raised' "$case_dir/hold.out" && fail "stranger: the other user's holder was asked to raise"
    kill -0 "$holder" 2>/dev/null || fail "stranger: the other user's holder ended"
  else
    fail "stranger: the holder run as nobody did not claim the name"
    cat "$case_dir/hold.err"
  fi
  stop "$holder"
else
  echo "note: not root (or no setpriv): the case of another user's holder is skipped"
fi

# ---- a socket that holds the name and takes no requests ----

fresh squatter
"$helper" squat >"$case_dir/squat.out" 2>"$case_dir/squat.err" &
squatter=$!
if wait_for_line "$case_dir/squat.out" '^bound' "$squatter"; then
  expect_start_with_message "squatter" "takes no requests"
else
  fail "squatter: the name was not bound"
  cat "$case_dir/squat.err"
fi
stop "$squatter"

# ---- ZANDREL_INSTANCE at and beyond the longest abstract name (106 bytes) ----

fresh long_name
longest=$(printf 'z%.0s' $(seq 106))
out=$(ZANDREL_INSTANCE="$longest" "$helper" claim 2>"$case_dir/claim.err")
[ "$out" = claimed ] && [ ! -s "$case_dir/claim.err" ] ||
  fail "a 106-byte ZANDREL_INSTANCE: claim gave \"$out\" ($(cat "$case_dir/claim.err"))"
ZANDREL_INSTANCE="${longest}z"
expect_start_with_message "a 107-byte ZANDREL_INSTANCE" "ZANDREL_INSTANCE is longer than 106 bytes"

[ $failures -eq 0 ] || exit 1
echo "another user's holder, a silent socket and a long name: each said so, and the program started"
