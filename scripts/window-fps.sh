#!/bin/sh
# window-fps.sh: runs demo-windowed through the whole production under Xvfb and prints the
# last title it showed, whose FPS figure is the average over the run (the demo itself prints
# no such line). Run from the build root:
#   SDL_AUDIODRIVER=dummy xvfb-run -a ../scripts/window-fps.sh
set -u
./demo-windowed > /dev/null &
demo=$!
last=""
while kill -0 "$demo" 2> /dev/null; do
  title=$(xdotool search --name '^NOCTURNE ::' getwindowname 2> /dev/null | tail -n 1)
  [ -n "$title" ] && last=$title
  sleep 1
done
wait "$demo"
status=$?
echo "last title: $last"
echo "demo-windowed exit status: $status"
