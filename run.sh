#!/usr/bin/env bash
# Sets up and builds NOCTURNE, then plays the production in a window.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display is reachable (DISPLAY is not set); run ./test.sh to check the build headless."
  exit 0
fi

cd build
set +e
./demo-windowed
status=$?
set -e
# The demo follows its own convention: 1 after a normal run, 0 when start-up failed.
if [ $status -eq 1 ]; then
  echo "run.sh: the production played to its end (exit status 1 means success for the demo)."
  exit 0
fi
echo "run.sh: the demo could not start (exit status $status); see the lines above."
exit 1
