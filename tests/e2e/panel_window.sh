#!/bin/bash
# The desktop window with its panel of words, under Xvfb, against golden pictures of the whole
# window: a problem file with English comments in the English interface at scale 1, and one with
# Chinese comments in the Chinese interface at scale 2, each at its start, where the root comment
# is long enough to be wrapped and cut with an ellipsis. A click on the panel is no tap on the
# screen above it, whose bottom row holds the menu bar: the window stays as it was.
#
#   panel_window.sh ZANDREL XWD_COMPARE FIXTURES GOLDEN_DIR GOLDEN_OUT OUTDIR
#
# A missing golden fails; UPDATE_GOLDENS=1 rewrites it from the window; a mismatch writes
# GOLDEN_OUT/NAME_actual.png and NAME_diff.png. Exit 77 (skipped) only when xvfb-run is missing.
set -u

if [ "${1:-}" != "--inside" ]; then
  if [ $# -ne 6 ]; then
    echo "usage: $0 ZANDREL XWD_COMPARE FIXTURES GOLDEN_DIR GOLDEN_OUT OUTDIR" >&2
    exit 2
  fi
  if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "SKIPPED: xvfb-run is not installed (Debian package xvfb); the real window cannot be tested"
    exit 77
  fi
  outdir=$(realpath -m "$6")
  rm -rf "$outdir"
  mkdir -p "$outdir"
  exec xvfb-run -a -e "$outdir/xvfb.log" -s "-screen 0 800x1000x24" \
    "$0" --inside "$(realpath "$1")" "$(realpath "$2")" "$(realpath "$3")" "$(realpath "$4")" \
    "$(realpath -m "$5")" "$outdir"
fi
shift

zandrel=$1 compare=$2 fixtures=$3 goldens=$4 golden_out=$5 outdir=$6
for program in "$zandrel" "$compare"; do
  [ -x "$program" ] || { echo "FAILED: $program is not an executable"; exit 1; }
done
for tool in xdotool xwd; do
  command -v $tool >/dev/null 2>&1 || { echo "FAILED: $tool is not installed"; exit 1; }
done
ready_timeout=20 golden_timeout=10

unset LC_MESSAGES LANG ZANDREL_REGISTRY ZANDREL_SCREEN WAYLAND_DISPLAY SDL_VIDEODRIVER
export ZANDREL_READY=1 SDL_AUDIODRIVER=dummy ZANDREL_PANEL=1

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
now_ms() { date +%s%3N; }

# expect_golden NAME LABEL: captures until the window equals tests/golden/NAME.png; the words
# follow the first frame, so the first captures may come too early.
expect_golden() {
  local name=$1 label=$2 golden="$goldens/$1.png" capture="$case_dir/capture.xwd" status
  local deadline=$(($(now_ms) + golden_timeout * 1000))
  if [ ! -f "$golden" ]; then
    fail "$name: no golden image $golden (run with UPDATE_GOLDENS=1 to make it)"
    return 1
  fi
  while :; do
    if xwd -silent -id "$wid" -out "$capture" 2>"$case_dir/xwd.log"; then
      "$compare" "$capture" "$golden" --diff "$case_dir/diff.png" >"$case_dir/compare.log" 2>&1
      status=$?
      [ $status -eq 0 ] && return 0
      [ $status -ne 1 ] && { cat "$case_dir/compare.log"; fail "$name: xwd_compare failed"; return 1; }
    fi
    if [ "$(now_ms)" -gt "$deadline" ]; then
      mkdir -p "$golden_out"
      "$compare" --to-png "$capture" "$golden_out/${name}_actual.png"
      [ -f "$case_dir/diff.png" ] && cp "$case_dir/diff.png" "$golden_out/${name}_diff.png"
      cat "$case_dir/xwd.log" "$case_dir/compare.log"
      fail "$name, $label: the window differs from $golden; see $golden_out/${name}_actual.png and ${name}_diff.png"
      return 1
    fi
    sleep 0.1
  done
}

# panel_case NAME SCALE LOCALE FIXTURE
panel_case() {
  local name=$1 scale=$2 locale=$3 fixture=$4 started
  case_dir="$outdir/$name"
  # The collection's name is the file's absolute path, of which the panel shows the end: a folder
  # with a long name keeps the start, which differs from build to build, out of sight.
  local folder="$case_dir/Problems for the panel, in a folder whose long name keeps the rest of the path out of sight"
  mkdir -p "$case_dir/home/.config" "$folder"
  cp "$fixtures/$fixture" "$folder/"
  (cd "$folder" && HOME="$case_dir/home" XDG_CONFIG_HOME="$case_dir/home/.config" \
    ZANDREL_INSTANCE="zandrel-panel-$$-$name" ZANDREL_SCALE=$scale \
    exec env LC_ALL="$locale" "$zandrel" "$fixture" >"$case_dir/zandrel.out" 2>"$case_dir/zandrel.err") &
  pid=$!
  started=$(now_ms)
  wid=""
  while [ -z "$wid" ]; do
    wid=$(sed -n 's/^ready \([0-9][0-9]*\)$/\1/p' "$case_dir/zandrel.out" | head -n 1)
    [ -n "$wid" ] && break
    if ! kill -0 "$pid" 2>/dev/null || [ $(($(now_ms) - started)) -gt $((ready_timeout * 1000)) ]; then
      cat "$case_dir/zandrel.err"
      fail "$name: no window"
      kill "$pid" 2>/dev/null
      return
    fi
    sleep 0.02
  done
  [ -s "$case_dir/zandrel.err" ] && { cat "$case_dir/zandrel.err"; fail "$name: messages on stderr"; }

  if [ "${UPDATE_GOLDENS:-}" = 1 ]; then
    while ! grep -q '^panel ' "$case_dir/zandrel.out"; do sleep 0.05; done
    sleep 0.5
    xwd -silent -id "$wid" -out "$case_dir/capture.xwd" &&
      "$compare" --to-png "$case_dir/capture.xwd" "$goldens/$name.png" &&
      echo "$name: rewrote $goldens/$name.png"
  elif expect_golden "$name" "at the start"; then
    # Just below the screen, under the menu bar's "Menu".
    xdotool mousemove --window "$wid" $((20 * scale)) $((320 * scale + 4)) click 1
    sleep 0.5
    expect_golden "$name" "after a click on the panel" && echo "$name: the window matches its golden"
  fi
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

panel_case panel_window_en 1 C.UTF-8 panel_en.sgf
panel_case panel_window_zh 2 zh_CN.UTF-8 panel_zh.sgf

[ $failures -eq 0 ] || exit 1
echo "the window's panel shows the words as its goldens do"
