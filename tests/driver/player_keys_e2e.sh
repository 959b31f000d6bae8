#!/bin/sh
# End-to-end run of demo-player in a real X window (Xvfb), steered with keys: a production
# of one scene and no music, so it runs on the silent clock. Space must pause (the title
# ends with " [PAUSED]"), Right while paused must move the title's TIME on by a second
# (within 100 ms) and keep the pause, and Escape must end the run with exit status 0 and
# the frame record (--frame-times) written whole.
# Every step waits for the title rather than a fixed time, so a slow machine only waits
# longer. Usage: player_keys_e2e.sh <path to demo-player> <path to write-test-scene>
set -u
player=$(realpath "$1")
writer=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

"$writer" quad.vx8 || exit 2
cat > show.json <<'EOF'
{"name": "PLAYERKEYS", "end": 60000,
 "window": {"width": 320, "height": 240},
 "render_targets": {"count": 1, "width": 320, "height": 160},
 "scenes": [{"alias": "QUAD", "file": "quad.vx8"}],
 "layers": [{"start": 0, "end": 60000, "scene": "QUAD", "camera": "Camera01"}]}
EOF

# Inside the X server: start the player, wait for its statistics title (it is playing),
# press the keys, keep the titles seen, and record the exit status. The player is bounded
# by a timeout in case Escape is lost.
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  # Polls the title of window $1 every 0.1 s for up to 30 s until it matches the grep
  # pattern $2 and, when $3 is given, no longer holds the text $3; prints the last title.
  await_title() {
    tries=0
    while [ $tries -lt 300 ]; do
      title=$(xdotool getwindowname "$1" 2>/dev/null)
      if printf "%s\n" "$title" | grep -q -- "$2" &&
         { [ -z "$3" ] || ! printf "%s\n" "$title" | grep -q -F -- "$3"; }; then
        break
      fi
      sleep 0.1
      tries=$((tries + 1))
    done
    printf "%s\n" "$title"
  }
  timeout 120 "$1" --production show.json --frame-times frames.txt > out.txt 2> err.txt &
  pid=$!
  window=$(timeout 60 xdotool search --sync --name "^PLAYERKEYS" | head -n 1)
  await_title "$window" " :: " "" > playing.txt
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers space
  await_title "$window" " \[PAUSED\]\$" "" > paused.txt
  before=$(sed -n "s/.*\(TIME [0-9:.]*\).*/\1/p" paused.txt)
  xdotool key --clearmodifiers Right
  await_title "$window" "TIME" "$before" > sought.txt
  xdotool key --clearmodifiers Escape
  wait $pid
  echo $? > status
' sh "$player"

# Milliseconds of the TIME field (mm:ss.mmm) in the title kept in file $1.
ms_of() {
  sed -n 's/.*TIME \([0-9][0-9]*\):\([0-9][0-9]*\)\.\([0-9][0-9]*\).*/\1 \2 \3/p' "$1" |
    awk '{ print $1 * 60000 + $2 * 1000 + $3 }'
}

fail=0
status=$(cat status 2>/dev/null || echo missing)
paused=$(cat paused.txt 2>/dev/null)
sought=$(cat sought.txt 2>/dev/null)
[ "$status" = 0 ] || { echo "exit status $status, expected 0"; fail=1; }
case "$paused" in
  *" [PAUSED]") ;;
  *) echo "after Space the title is '$paused', expected it to end with ' [PAUSED]'"; fail=1 ;;
esac
case "$sought" in
  *" [PAUSED]") ;;
  *) echo "after Right the title is '$sought', expected the pause to stay"; fail=1 ;;
esac
before=$(ms_of paused.txt)
after=$(ms_of sought.txt)
if [ -z "$before" ] || [ -z "$after" ]; then
  echo "no TIME in the titles '$paused' and '$sought'"
  fail=1
else
  moved=$((after - before))
  if [ $moved -lt 900 ] || [ $moved -gt 1100 ]; then
    echo "Right moved TIME by $moved ms (from $before to $after), expected about 1000"
    fail=1
  fi
fi
# The frame record: one line per frame shown, "TIME_MS GAP_MS LAYERS POLYGONS", the file whole
# under its name and no temporary one left beside it.
lines=$(wc -l < frames.txt 2>/dev/null || echo 0)
odd=$(grep -cvE '^[0-9]+ [0-9]+\.[0-9]{3} 1 [0-9]+$' frames.txt 2>/dev/null)
[ "$lines" -gt 0 ] && [ "$odd" = 0 ] || { echo "frames.txt: $lines lines, $odd not like 'TIME GAP.ddd 1 POLYGONS'"; fail=1; }
ls frames.txt.partial-* > /dev/null 2>&1 && { echo "a temporary frames file is left"; fail=1; }
if [ $fail -ne 0 ]; then
  echo "--- frames"; head -n 5 frames.txt 2>/dev/null
  echo "--- titles"; cat playing.txt paused.txt sought.txt 2>/dev/null
  echo "--- stdout"; cat out.txt 2>/dev/null
  echo "--- stderr"; cat err.txt 2>/dev/null
fi
exit $fail
