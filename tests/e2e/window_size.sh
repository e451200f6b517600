#!/bin/bash
# The window must fit the display: on an X screen of 1024 x 768, a window larger than that on
# either side is refused before it is made (status 1, a message giving the size, the display's
# and the settings to change), and one that fits opens.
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

# screen, scale, what must happen: 480x640 and 960x548 fit; 720x960 is too tall, 1200x548 too
# wide, 16384x16384 far too large.
for case in "240x320 2 opens" "480x274 2 opens" "240x320 3 refused" "600x274 2 refused" \
  "2048x2048 8 refused"; do
  read -r screen scale verdict <<<"$case"
  ZANDREL_SCREEN=$screen ZANDREL_SCALE=$scale timeout -s KILL 20 "$zandrel" \
    >"$outdir/out" 2>"$outdir/err" &
  pid=$!
  for _ in $(seq 800); do
    grep -q '^ready' "$outdir/out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.025
  done
  context="$screen at scale $scale"
  if [ "$verdict" = opens ]; then
    grep -q '^ready' "$outdir/out" || { fail "$context: no window"; cat "$outdir/err"; }
    kill -TERM "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    continue
  fi
  wait "$pid"
  status=$?
  w=$((${screen%x*} * scale)) h=$((${screen#*x} * scale))
  [ $status -eq 1 ] || fail "$context: exit status $status, expected 1"
  grep -q '^ready' "$outdir/out" && fail "$context: a window was shown"
  if ! grep -q "^zandrel: a window of ${w}x${h} pixels .*display.*1024x768.*ZANDREL_SCREEN or ZANDREL_SCALE" \
    "$outdir/err"; then
    fail "$context: the message does not give the size, the display's and the settings"
    cat "$outdir/err"
  fi
done

[ $failures -eq 0 ] || exit 1
echo "windows that fit 1024x768 open; larger ones are refused with a message"
