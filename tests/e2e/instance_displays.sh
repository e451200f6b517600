#!/bin/bash
# One copy per user and display: with a copy running on one X display, a start on another
# display opens a window of its own there, while a start on the same display (":N.0" is the
# display ":N") raises the copy already there and ends with status 0. Two Xvfb servers; the
# programs use the single-instance name of their own making (no ZANDREL_INSTANCE).
#
#   instance_displays.sh ZANDREL OUTDIR
# Exit 77 (skipped) only when Xvfb is not installed.
set -u
zandrel=$(realpath "$1") outdir=$(realpath -m "$2")
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIPPED: Xvfb is not installed (Debian package xvfb)"
  exit 77
fi
rm -rf "$outdir"
mkdir -p "$outdir/home"
failures=0
export HOME="$outdir/home" XDG_CONFIG_HOME="$outdir/home/.config"
export SDL_AUDIODRIVER=dummy ZANDREL_READY=1 ZANDREL_SCALE=1
unset ZANDREL_INSTANCE ZANDREL_REGISTRY WAYLAND_DISPLAY SDL_VIDEODRIVER
servers=() programs=()
trap 'for p in "${programs[@]}" "${servers[@]}"; do kill -9 "$p" 2>/dev/null; done' EXIT

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# Starts an Xvfb on a free display; its number goes into the variable NAME.
start_server() {
  local name=$1 number=""
  Xvfb -displayfd 5 -screen 0 640x480x24 -nolisten tcp 5>"$outdir/$name.display" \
    2>"$outdir/$name.log" &
  servers+=($!)
  for _ in $(seq 400); do
    number=$(head -n 1 "$outdir/$name.display" 2>/dev/null)
    [ -n "$number" ] && break
    sleep 0.025
  done
  [ -n "$number" ] || { echo "FAILED: Xvfb did not start"; cat "$outdir/$name.log"; exit 1; }
  printf -v "$name" '%s' "$number"
}

# Starts a copy on DISPLAY; its pid goes into the variable NAME. Output: OUTDIR/NAME.out, .err.
start_copy() {
  local name=$1 display=$2
  DISPLAY=$display timeout -s KILL 30 "$zandrel" >"$outdir/$name.out" 2>"$outdir/$name.err" &
  programs+=($!)
  printf -v "$name" '%s' "$!"
}

# Waits (bounded) until FILE has a line matching PATTERN, or the process PID ends.
wait_for_line() {
  local file=$1 pattern=$2 pid=$3
  for _ in $(seq 800); do
    grep -q "$pattern" "$file" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || { grep -q "$pattern" "$file" 2>/dev/null; return; }
    sleep 0.025
  done
  return 1
}

start_server a
start_server b
[ "$a" != "$b" ] || fail "the two servers share display :$a"

start_copy first ":$a"
wait_for_line "$outdir/first.out" '^ready' "$first" ||
  { fail "the copy on :$a did not show its window"; cat "$outdir/first.err"; }

# Another display: a window there, and nothing asked of the first copy.
start_copy other ":$b"
if ! wait_for_line "$outdir/other.out" '^ready' "$other"; then
  kill -0 "$other" 2>/dev/null || { wait "$other"; echo "(it ended with status $?)"; }
  fail "a start on :$b showed no window of its own while a copy runs on :$a"
fi

# The same display, spelt with its screen number: the first copy is raised, this one ends.
start_copy same ":$a.0"
wait "$same"
status=$?
[ $status -eq 0 ] || fail "a second start on :$a.0 ended with status $status, expected 0"
grep -q '^ready' "$outdir/same.out" && fail "a second start on :$a.0 showed a window"
wait_for_line "$outdir/first.out" '^raised' "$first" || fail "the copy on :$a was not raised"
grep -q '^raised' "$outdir/other.out" 2>/dev/null && fail "the copy on :$b was raised"

for copy in "$first" "$other"; do
  kill -TERM "$copy" 2>/dev/null
  wait "$copy"
  status=$?
  [ $status -eq 0 ] || fail "a copy ended with status $status after SIGTERM"
done

[ $failures -eq 0 ] || exit 1
echo "one copy on each of :$a and :$b; a second start on :$a.0 raised the first"
