#!/usr/bin/env bash
# Sets up and builds NOCTURNE, then plays the production in a window. Where no display is
# reachable it renders the production offscreen into nocturne.mp4 in the repository's root
# folder (the folder holding run.sh) instead.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

# A display is reachable when Wayland is named, or X is named and, for a local display
# ":N[.S]", its socket exists (a DISPLAY left over from a closed session has none).
display_reachable() {
  [ -n "${WAYLAND_DISPLAY:-}" ] && return 0
  local name="${DISPLAY:-}"
  [ -n "$name" ] || return 1
  case "$name" in
    :*)
      local number="${name#:}"
      number="${number%%.*}"
      [ -S "/tmp/.X11-unix/X$number" ]
      ;;
    *) return 0 ;;  # a remote display: let SDL try it
  esac
}

if ! display_reachable; then
  video="$root/nocturne.mp4"
  echo "run.sh: no display is reachable; capturing the production to nocturne.mp4 instead ($video)."
  echo "run.sh: every frame is rendered offscreen and encoded with its music; this takes a while (progress below)."
  scripts/setup.sh build
  cd build
  # SDL's offscreen driver renders without any display, even where a stale DISPLAY is set.
  if SDL_VIDEODRIVER=offscreen ./demo-capture --out "$video"; then
    echo "run.sh: the production is in $video (1024x768, 60 fps, H.264 video with AAC audio, 3:41)."
    echo "run.sh: watch it with any video player, for example: ffplay \"$video\"  or  mpv \"$video\""
    exit 0
  fi
  echo "run.sh: the capture failed; see the lines above. $video was not written (an earlier one is left as it was)."
  exit 1
fi

scripts/setup.sh build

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
