#!/bin/sh
# End-to-end run of demo-windowed in a real X window (Xvfb): Escape is sent to the window
# "NOCTURNE" after a second; the console must open with "Init OpenGL ... ok!", close with
# "Kill OpenGL ... ok!", and the exit status must be 1 (a run that ended normally).
# Runs in an empty temporary directory: no data/, so the production is black and the music
# clock silent. Usage: demo_escape_e2e.sh <path to demo-windowed>
set -u
demo=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

# Inside the X server: start the demo, wait for its window, press Escape in it, and
# record the demo's exit status. The demo is bounded by a timeout in case Escape is lost.
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  timeout 120 "$1" > out.txt 2> err.txt &
  pid=$!
  window=$(timeout 60 xdotool search --sync --name "^NOCTURNE")
  sleep 1
  for id in $window; do
    xdotool windowfocus --sync "$id" 2>/dev/null
    xdotool key --clearmodifiers Escape
  done
  wait $pid
  echo $? > status
' sh "$demo"

fail=0
status=$(cat status 2>/dev/null || echo missing)
first=$(head -n 1 out.txt 2>/dev/null)
last=$(tail -n 1 out.txt 2>/dev/null)
[ "$status" = 1 ] || { echo "exit status $status, expected 1"; fail=1; }
[ "$first" = "Init OpenGL ... ok!" ] || { echo "first line: '$first'"; fail=1; }
[ "$last" = "Kill OpenGL ... ok!" ] || { echo "last line: '$last'"; fail=1; }
if [ $fail -ne 0 ]; then
  echo "--- stdout"; cat out.txt 2>/dev/null
  echo "--- stderr"; cat err.txt 2>/dev/null
fi
exit $fail
