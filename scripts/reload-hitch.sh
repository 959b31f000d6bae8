#!/bin/sh
# reload-hitch.sh: how the player's picture holds while a production reloads. The built-in
# production is written as a file into a scratch folder (with a copy of data/) and played in
# demo-player in a real window, recording every frame (--frame-times). After some seconds of
# play every scene file is replaced by one with new content (made ahead by rewrite-scenes) and
# a layer row is changed; once the player has reloaded and played on a while, it is closed. Prints the
# largest gap between two frames from the change until a second after the last reload,
# beside the median (and the largest) gap of the five seconds before the change. Run from the build root under X:
#   SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" ../scripts/reload-hitch.sh
# FROM (timeline ms, default 20000) is where play starts; the change comes 8 s later.
set -eu
from=${FROM:-20000}
build=$(pwd)
work=$(mktemp -d)
player=""
trap '[ -z "$player" ] || kill "$player" 2> /dev/null; rm -rf "$work"' EXIT
cp -r "$build/data" "$work/data"
cd "$work"
# The new scene files are made ahead, so that the change itself is only renames (an editor
# saving through a new file), not a program competing with the player for the processors.
mkdir saved
cp data/*.vx8 saved/
"$build/rewrite-scenes" saved/*.vx8
"$build/demo-player" --write-production show.json > /dev/null
SDL_VIDEODRIVER=x11 "$build/demo-player" --production show.json --from "$from" --frame-times frames.txt \
  > player.log 2>&1 &
player=$!

# The timeline time the title shows ("TIME 01:05.050"), in ms; empty before the first frame.
shown_time() {
  xdotool search --name '^NOCTURNE ::' getwindowname 2> /dev/null | tail -n 1 |
    sed -n 's/.*TIME \([0-9]*\):\([0-9]*\)\.\([0-9]*\).*/\1 \2 \3/p' |
    awk '{ print ($1 * 60 + $2) * 1000 + $3 }'
}

change_at=$((from + 8000))
t=""
while [ -z "$t" ] || [ "$t" -lt "$change_at" ]; do
  kill -0 "$player" 2> /dev/null || { cat player.log; exit 1; }
  sleep 0.1
  t=$(shown_time)
done
changed=$t
for scene in saved/*.vx8; do mv "$scene" data/; done
sed -i '0,/"fade_out": 3750, "transparent": true}/s//"fade_out": 3000, "transparent": true}/' show.json

# Until the files are quiet and built: the scenes are saved one after another, so the player
# may reload more than once; the last reload is followed by two seconds without another.
waited=0
count=0
quiet=0
while [ "$count" -eq 0 ] || [ "$quiet" -lt 20 ]; do
  sleep 0.1
  now=$(grep -c "demo-player: reloaded" player.log || true)
  if [ "$now" -ne "$count" ]; then
    count=$now
    quiet=0
    reloaded=$(shown_time)
  else
    quiet=$((quiet + 1))
  fi
  waited=$((waited + 1))
  [ "$waited" -lt 600 ] || { echo "reload-hitch: no reload within 60 s"; cat player.log; exit 1; }
done
sleep 3
# Escape ends the player, which then writes its frame record.
window=$(xdotool search --name '^NOCTURNE ::' | head -n 1)
xdotool windowfocus --sync "$window" 2> /dev/null || true
xdotool key --clearmodifiers Escape
wait "$player" || true
player=""
[ -s frames.txt ] || { echo "reload-hitch: no frame times written"; cat player.log; exit 1; }

sort_gaps() { sort -n | awk '{ g[NR] = $1 } END { print g[int((NR + 1) / 2)], g[NR], NR }'; }
set -- $(awk -v a=$((changed - 5000)) -v b="$changed" '$1 >= a && $1 < b { print $2 }' frames.txt | sort_gaps)
median=$1 quiet_worst=$2 before_frames=$3
set -- $(awk -v a="$changed" -v b=$((reloaded + 1000)) '$1 >= a && $1 < b { print $2 }' frames.txt | sort_gaps)
worst=$2 during_frames=$3
echo "reload-hitch: change at timeline $changed ms, $count reloads, the last by $reloaded ms"
echo "reload-hitch: the 5 s before: median gap $median ms, largest $quiet_worst ms ($before_frames frames)"
echo "reload-hitch: largest gap during the reload: $worst ms ($during_frames frames)"
awk -v w="$worst" -v m="$median" 'BEGIN { printf "reload-hitch: largest / median = %.2f (goal: at most 2.5)\n", w / m }'
echo "reload-hitch: the largest gaps during the reload (timeline ms, gap ms):"
awk -v a="$changed" -v b=$((reloaded + 1000)) '$1 >= a && $1 < b { print $1, $2 }' frames.txt | sort -k2 -n -r | head -n 5
