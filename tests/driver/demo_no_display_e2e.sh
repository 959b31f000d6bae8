#!/bin/sh
# End-to-end run of demo-windowed with no display reachable (DISPLAY and SDL_VIDEODRIVER
# unset): the window cannot open, so the console must read exactly "Init OpenGL ... failed!"
# then "Kill OpenGL ... ok!", the cause must be on standard error, and the exit status is 0.
# Usage: demo_no_display_e2e.sh <path to demo-windowed>
set -u
demo=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 30 "$demo" > out.txt 2> err.txt
status=$?

fail=0
expected=$(printf 'Init OpenGL ... failed!\nKill OpenGL ... ok!')
[ "$status" = 0 ] || { echo "exit status $status, expected 0"; fail=1; }
[ "$(cat out.txt)" = "$expected" ] || { echo "unexpected console"; fail=1; }
[ -s err.txt ] || { echo "nothing on standard error: the cause of the failure is not shown"; fail=1; }
if [ $fail -ne 0 ]; then
  echo "--- stdout"; cat out.txt
  echo "--- stderr"; cat err.txt
fi
exit $fail
