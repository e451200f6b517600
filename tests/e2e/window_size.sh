#!/bin/bash
# The window must fit the display: on an X screen of 1024 x 768, a window larger than that on
# either side is refused before it is made (status 1, a message giving the size, the display's
# and the settings to change), and one that fits opens, as large as the device screen times the
# scale and the panel below it. ZANDREL_PANEL=0 gives the window without the panel, titled plainly
# "Zandrel"; with the panel the title names the problem.
#
#   window_size.sh ZANDREL OUTDIR
# Exit 77 (skipped) only when xvfb-run is not installed.
set -u
if [ "${1:-}" != "--inside" ]; then
  if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "SKIPPED: xvfb-run is not installed (Debian package xvfb)"
    exit 77
  fi
  outdir=$(realpath -m "$2")
  rm -rf "$outdir"
  mkdir -p "$outdir/home"
  exec xvfb-run -a -e "$outdir/xvfb.log" -s "-screen 0 1024x768x24" \
    "$0" --inside "$(realpath "$1")" "$outdir"
fi
zandrel=$2 outdir=$3
failures=0
export HOME="$outdir/home" XDG_CONFIG_HOME="$outdir/home/.config"
export SDL_AUDIODRIVER=dummy ZANDREL_READY=1 ZANDREL_INSTANCE="zandrel-size-$$-$RANDOM"
unset ZANDREL_REGISTRY WAYLAND_DISPLAY SDL_VIDEODRIVER

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# screen, scale, panel, what must happen, the window's size: without the panel 480x640 and
# 960x548 fit; 720x960 is too tall, 1200x548 too wide, 16384x16384 far too large. The panel adds
# 124 pixels at scale 2 and 92 at scale 1: 480x764 just fits, 480x784 (a screen that fits alone)
# does not.
for case in "240x320 2 0 opens 480x640" "480x274 2 0 opens 960x548" "240x320 3 0 refused 720x960" \
  "600x274 2 0 refused 1200x548" "2048x2048 8 0 refused 16384x16384" \
  "240x320 2 1 opens 480x764" "240x320 1 1 opens 240x412" "240x330 2 0 opens 480x660" \
  "240x330 2 1 refused 480x784"; do
  read -r screen scale panel verdict size <<<"$case"
  # A name of its own for each case: a copy just ended may still hold the last one's for a moment,
  # and the next would then hand its start to it and end without a window.
  export ZANDREL_INSTANCE="zandrel-size-$$-$RANDOM-$screen-$scale-$panel"
  # The last case's "ready" must not be read before this case's copy opens the file.
  : >"$outdir/out"
  ZANDREL_SCREEN=$screen ZANDREL_SCALE=$scale ZANDREL_PANEL=$panel timeout -s KILL 20 "$zandrel" \
    >"$outdir/out" 2>"$outdir/err" &
  pid=$!
  for _ in $(seq 800); do
    grep -q '^ready' "$outdir/out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.025
  done
  context="$screen at scale $scale, panel $panel"
  if [ "$verdict" = opens ]; then
    grep -q '^ready' "$outdir/out" || { fail "$context: no window"; cat "$outdir/err"; }
    wid=$(sed -n 's/^ready \([0-9][0-9]*\)$/\1/p' "$outdir/out" | head -n 1)
    if [ -n "$wid" ]; then
      geometry=$(xwininfo -id "$wid" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }')
      [ "$geometry" = "$size" ] || fail "$context: the window is $geometry, expected $size"
      # The title is set with the first words, which come with the first frame.
      title=""
      for _ in $(seq 100); do
        title=$(LC_ALL=C.UTF-8 xprop -id "$wid" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME([A-Z0-9_]*) = "\(.*\)"$/\1/p')
        [ "$panel" = 0 ] || [[ $title == "Zandrel — "* ]] && break
        sleep 0.05
      done
      if [ "$panel" = 0 ] && [ "$title" != Zandrel ]; then
        fail "$context: the title is \"$title\", expected \"Zandrel\""
      elif [ "$panel" = 1 ] && [[ $title != "Zandrel — 1/10 · Black to "* ]]; then
        fail "$context: the title is \"$title\", expected \"Zandrel — 1/10 · Black to ...\""
      fi
    fi
    kill -TERM "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    continue
  fi
  wait "$pid"
  status=$?
  w=${size%x*} h=${size#*x}
  [ $status -eq 1 ] || fail "$context: exit status $status, expected 1"
  grep -q '^ready' "$outdir/out" && fail "$context: a window was shown"
  settings="ZANDREL_SCREEN or ZANDREL_SCALE\$"
  [ "$panel" = 1 ] && settings="ZANDREL_SCREEN or ZANDREL_SCALE, or ZANDREL_PANEL=0\$"
  if ! grep -q "^zandrel: a window of ${w}x${h} pixels .*display.*1024x768.*$settings" \
    "$outdir/err"; then
    fail "$context: the message does not give the size, the display's and the settings"
    cat "$outdir/err"
  fi
done

[ $failures -eq 0 ] || exit 1
echo "windows that fit 1024x768 open; larger ones are refused with a message"
