#!/usr/bin/env bash
# The game in a real window: an X server of its own (Xvfb, 640 x 480, no window
# manager), the game with SDL's dummy audio, and the keyboard worked through the X
# server (xdotool) as a person would, from the start-up screens to a quick race (the
# quick race play's presses, on the same fields), where Escape opens the pause menu and
# Escape again closes it. The screen is captured (ffmpeg's x11grab) on the pause menu and
# a second after the race goes on, and each capture is compared with a golden picture:
# the second shows the view the race had before the pause (Escape is Start and Triangle
# together, and Triangle alone steps the view).
#
# The game runs in virtual time with --await-input: at each field of the table below
# machine time stands still, with the field before it on the window, until the keyboard
# changes, and the game says so on stderr. Each key goes down when its field's line
# appears and up on the line of the field four later, and the capture is taken at the
# field's line, so what the keys do and what the captures show do not depend on the
# host's speed or load: a capture is its golden itself, pixel for pixel. It draws
# on two GS drawing threads whatever the environment asks, so that the window's pictures
# are read on the GS model's front thread, as in a window run on a host of several
# processors. The
# comparison asks a PSNR of at least 25 dB, room for another SDL renderer's scaling
# (the golden scaled down and up again is about 30), where a capture from another
# moment of the race is about 20.
#
#   window_test.sh GAME DISC WORKDIR GOLDEN_DIR
#
# GOLDEN_DIR holds window_pause_menu.png and window_after_pause.png. With
# VANTRA_UPDATE_GOLDEN set the captures are copied over the goldens instead. Skipped
# (status 77) when Xvfb, xdotool or ffmpeg is missing.
set -uo pipefail
game=$1 disc=$2 work=$3 goldens=$4
for tool in Xvfb xdotool ffmpeg; do
  command -v "$tool" >/dev/null || { echo "window_test.sh: skipped: no $tool"; exit 77; }
done
rm -rf "$work" && mkdir -p "$work" || exit 2

# FIELD KEY: the key goes down at FIELD and up at FIELD + 4; FIELD @NAME: the window is
# captured as NAME.png at FIELD (before a key of the same field goes down). In field order.
steps=(
  "700 x"      # the language page: English
  "900 x"      # the card check without a card: accept, look again, "yes" to going on without one
  "1000 x"
  "1100 Right"
  "1150 x"
  "1250 Right"
  "1300 x"
  "1400 Return" "1450 Return" "1500 Return" "1550 Return" "1600 Return"  # the start-up movies and
  "1650 Return" "1700 Return" "1750 Return" "1800 Return"                # the press-start page
  "2100 Right" "2160 Right" "2220 x"    # MAIN: right twice to QUICK RACE
  "2400 x"                              # one player
  "2470 Left" "2510 Left" "2550 x"      # laps: left twice to 3
  "2700 x"                              # the team
  "3000 x"                              # the first track
  "3150 x" "3300 x"                     # the grid's message and the grid
  "4600 Escape"                         # about 3 s after the start: the pause menu
  "4660 @window_pause_menu"             # the pause menu, steady
  "4660 Escape"                         # the race goes on
  "4720 @window_after_pause"            # a second later: the view of before the pause
)

xvfb_pid= game_pid=
finish() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null; fi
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

fields=()
for step in "${steps[@]}"; do
  read -r field what <<<"$step"
  fields+=("$field")
  [ "${what:0:1}" = @ ] || fields+=("$((field + 4))")
done
fields=$(printf '%s\n' "${fields[@]}" | sort -nu | paste -sd,)
SDL_AUDIODRIVER=dummy "$game" --window --virtual-time --gs-threads=2 "--disc=$disc" "--await-input=$fields" --traces \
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
# The pointer goes to the corner, out of the pictures (the X server starts it mid-screen).
xdotool mousemove 639 479

# Waits until the game stands at the start of field $1 (at most 300 s: a key that did not
# reach the game leaves it standing at the field before).
at_field() {
  local deadline=$((SECONDS + 300))
  until grep -qF "host: field $1: waiting for the window's input" "$work/out.txt"; do
    kill -0 "$game_pid" 2>/dev/null || { echo "window_test.sh: the game ended before field $1"; tail -30 "$work/out.txt"; exit 1; }
    [ "$SECONDS" -lt "$deadline" ] || { echo "window_test.sh: field $1 not reached"; tail -30 "$work/out.txt"; exit 1; }
    sleep 0.05
  done
}
captures=()
for step in "${steps[@]}"; do
  read -r field what <<<"$step"
  at_field "$field"
  if [ "${what:0:1}" = @ ]; then
    ffmpeg -loglevel error -f x11grab -video_size 640x480 -i "$DISPLAY" -frames:v 1 -y "$work/${what:1}.png" ||
      { echo "window_test.sh: no capture"; exit 1; }
    captures+=("${what:1}")
    continue
  fi
  xdotool keydown "$what"
  at_field $((field + 4))
  xdotool keyup "$what"
done
grep -q "^Front end: race chosen, game mode 5, track 0" "$work/out.txt" ||
  { echo "window_test.sh: no race was chosen"; tail -20 "$work/out.txt"; exit 1; }

failed=0
for name in "${captures[@]}"; do
  if [ -n "${VANTRA_UPDATE_GOLDEN:-}" ]; then
    cp "$work/$name.png" "$goldens/$name.png"
    continue
  fi
  psnr=$(ffmpeg -hide_banner -i "$work/$name.png" -i "$goldens/$name.png" -lavfi psnr -f null - 2>&1 |
         sed -n 's/.*average:\([0-9.inf]*\).*/\1/p')
  echo "window_test.sh: $name: PSNR against the golden $psnr dB (capture: $work/$name.png)"
  [ "$psnr" = "inf" ] || awk -v p="${psnr:-0}" 'BEGIN {exit !(p >= 25)}' ||
    { echo "window_test.sh: the window differs from $name.png"; failed=1; }
done
exit $failed
