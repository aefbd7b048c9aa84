#!/usr/bin/env bash
# The game in a real window: an X server of its own (Xvfb, 640 x 480, no window
# manager), the game with SDL's dummy audio, and the keyboard worked through the X
# server (xdotool) as a person would, from the start-up screens to a quick race (the
# quick race play's presses), where Escape opens the pause menu. The screen is then captured (ffmpeg's x11grab) and compared with a golden
# picture. The race under the menu stands wherever Escape caught it, so the two differ by
# the car's place on the track and the menu's pulsing highlight: a PSNR of at least
# 18 dB (two runs give about 21; a black, garbled or wrongly scaled window is far below).
#
#   window_test.sh GAME DISC WORKDIR GOLDEN.png
#
# With VANTRA_UPDATE_GOLDEN set the capture is copied over the golden instead. Skipped
# (status 77) when Xvfb, xdotool or ffmpeg is missing.
set -uo pipefail
game=$1 disc=$2 work=$3 golden=$4
for tool in Xvfb xdotool ffmpeg; do
  command -v "$tool" >/dev/null || { echo "window_test.sh: skipped: no $tool"; exit 77; }
done
rm -rf "$work" && mkdir -p "$work" || exit 2

xvfb_pid= game_pid=
finish() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap finish EXIT

# A display number of the server's own choosing, so that runs side by side do not meet.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp >"$work/xvfb.txt" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "window_test.sh: Xvfb did not start"; cat "$work/xvfb.txt"; exit 1; }
export DISPLAY=:$(head -1 "$work/display")

# Virtual time: the pages wait for their presses however fast or slow the host runs, so
# a press needs only to come once its page is up.
SDL_AUDIODRIVER=dummy stdbuf -oL "$game" --window --virtual-time "--disc=$disc" \
  +region europe +numcars 3 +autopilot 1 +frontend 1 >"$work/out.txt" 2>&1 &
game_pid=$!

window=
for _ in $(seq 100); do
  window=$(xdotool search --name '^Vantra$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "window_test.sh: no window"; cat "$work/out.txt"; exit 1; }
xdotool windowfocus --sync "$window"

# press WAIT KEY...: after WAIT seconds, presses each KEY for a tenth of a second, a
# second apart.
press() {
  local wait=$1 key
  shift
  sleep "$wait"
  for key in "$@"; do
    kill -0 "$game_pid" 2>/dev/null || { echo "window_test.sh: the game ended"; cat "$work/out.txt"; exit 1; }
    xdotool keydown "$key"
    sleep 0.1
    xdotool keyup "$key"
    sleep 1
  done
}
# The language page (English) comes once the start-up screens have played.
until grep -q "Loading strings from" "$work/out.txt"; do
  kill -0 "$game_pid" 2>/dev/null || { echo "window_test.sh: the game ended"; cat "$work/out.txt"; exit 1; }
  sleep 0.5
done
press 4 x
# The card check without a card: accept, look again, "yes" to going on without one.
press 3 x
press 2 x
press 2 Right x
press 2 Right x
# The press-start page, MAIN: right twice to QUICK RACE; one player; laps left twice to
# 3; the team; the first track; the grid's message and the grid.
press 4 Return
press 4 Right Right x
press 3 x
press 3 Left Left x
press 3 x
press 4 x
press 3 x
press 3 x
until grep -q "^autopilot 1: the computer drives player 0's car" "$work/out.txt"; do
  kill -0 "$game_pid" 2>/dev/null || { echo "window_test.sh: the game ended"; cat "$work/out.txt"; exit 1; }
  sleep 0.5
done
# The player's car is on the grid; once the lights are out Escape opens the pause menu.
press 12 Escape
sleep 2
kill -0 "$game_pid" 2>/dev/null || { echo "window_test.sh: the game ended"; cat "$work/out.txt"; exit 1; }
ffmpeg -loglevel error -f x11grab -video_size 640x480 -i "$DISPLAY" -frames:v 1 -y "$work/window.png" ||
  { echo "window_test.sh: no capture"; exit 1; }
grep -q "^Front end: race chosen, game mode 5, track 0" "$work/out.txt" ||
  { echo "window_test.sh: no race was chosen"; tail -20 "$work/out.txt"; exit 1; }

if [ -n "${VANTRA_UPDATE_GOLDEN:-}" ]; then
  cp "$work/window.png" "$golden"
  exit 0
fi
psnr=$(ffmpeg -hide_banner -i "$work/window.png" -i "$golden" -lavfi psnr -f null - 2>&1 |
       sed -n 's/.*average:\([0-9.inf]*\).*/\1/p')
echo "window_test.sh: PSNR against the golden $psnr dB (capture: $work/window.png)"
[ "$psnr" = "inf" ] || awk -v p="${psnr:-0}" 'BEGIN {exit !(p >= 18)}' || { echo "window_test.sh: the window differs"; exit 1; }
