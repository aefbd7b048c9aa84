#!/usr/bin/env bash
# The game on damaged copies of the demo disc, one file taken out of or damaged on each:
# a track file out of the pack archive or given other bytes in it (wadrm, then the pack
# put back with xorriso), or a loose file off the disc (xorriso). Each row runs the
# program headless on its copy and checks its exit status and the report it gave on
# stderr, a line of its own naming the missing or damaged file, once.
#
#   damaged_discs.sh GAME WADRM DISC WORKDIR
#
# Rows: status, the line stderr must hold once, the files taken out (pack entries as the
# game names them, disc paths from "/"; a pack entry NAME=FILE holds FILE instead), then
# the arguments (after --headless and --disc).
set -uo pipefail
game=$1 wadrm=$2 disc=$3 work=$4
rm -rf "$work" && mkdir -p "$work" || exit 2
pack=$work/vantra_2001.wad
xorriso -osirrox on -indev "$disc" -extract /VANTRA_2001.WAD "$pack" >"$work/xorriso.txt" 2>&1 ||
  { cat "$work/xorriso.txt"; exit 2; }
# A grid file cut short: 24 places counted, none there. An event list whose one event
# is no start-finish line.
printf '\0\0\0\0\x18\0\0\0' >"$work/cut.pos"
printf '1\n10\n1\nai s0\n' >"$work/no_sf.tce"

t='tracks\melbourn\melbourn'
race='+runsession 30 melbourn 2'
# A circuit other than the first: its racing line's events, its grid, and a short race
# there of computer cars.
events='tracks\events\spa_racingline.tce'
grid='tracks\grids\spa_grid.pos'
spa='+at 0 fastforward 60 +quickrace spa 1 threedrivers.txt 0'
rows=(
  # The track's surface: the session stops at the track's load, before the grid set-up
  # looks a car's polygon up; the time attack's session the same way.
  "3|Failed to load track: $t.sod|$t.sod|$race"
  "3|Failed to load track: $t.sod|$t.sod|+timeattack melbourn 0 1 3"
  # The curves (no racing line: the cars would stand on the grid until the time limit).
  "3|Failed to load track: $t.crv|$t.crv|$race"
  # The landscape, whole or a file of it: the client's track load stops before it has
  # any car, whether the race starts at once or after the mode's loading ticks.
  "3|Failed to load track: $t.co1 (or .cod)|$t.co1 $t.co2 $t.co3|+singlerace melbourn 1 fullfield.txt 1 1"
  "3|Failed to load track: $t.co2|$t.co2|$race"
  "3|Failed to load track: $t.co3|$t.co3|$race"
  # The track's description: named, not the default landscape stem its record keeps.
  "3|Failed to load track: tracks\\spa.txt|tracks\\spa.txt|$spa"
  # The racing line's events, missing or without the start-finish line: no lap would be
  # counted (the race ran on to its time limit); the session stops at its start.
  "3|Failed to load track: $events|$events|$spa"
  "3|Failed to load track: $events has no start-finish line (\"lap sf\")|$events=$work/no_sf.tce|$spa"
  # The grid, missing or cut short: a grid start stops naming it (the race ran without
  # the cars it had no place for); practice, whose cars start in their garages, runs to
  # its end with the damage said.
  "3|Failed to load track: $grid|$grid|$spa"
  "3|Failed to load track: $grid is damaged|$grid=$work/cut.pos|$spa"
  "0|Position set $grid: 24 entries counted, 0 in the file|$grid=$work/cut.pos|+play 3 spa aldana 0"
  # A font's picture: a one-lap race of computer cars run fast to its classification,
  # whose font draws nothing; the font says why.
  "0|fonts\\tv_classic.dmp failed to load|/FONTS/TV_CLASSIC.DMP|+at 0 fastforward 60 +quickrace melbourn 1 threedrivers.txt 0"
  # The publisher's movie (America): skipped with a report; the front end then waits for
  # a pad button that nothing presses.
  "7|Cannot open '\\FIFE\\PELK.PSS;1'(sceCdSearchFile)|/FIFE/PELK.PSS|+region usa +frontend 1"
)
failed=0
n=0
for row in "${rows[@]}"; do
  n=$((n + 1))
  IFS='|' read -r status text removed line <<<"$row"
  copy=$work/row$n.iso
  edits=()
  entries=()
  for f in $removed; do
    if [[ $f == /* ]]; then edits+=(-rm "$f" --); else entries+=("$f"); fi
  done
  if ((${#entries[@]})); then
    "$wadrm" "$pack" "$work/row$n.wad" "${entries[@]}" || { echo "damaged_discs.sh: row $n: wadrm failed"; exit 2; }
    edits+=(-map "$work/row$n.wad" /VANTRA_2001.WAD)
  fi
  xorriso -indev "$disc" -outdev "$copy" "${edits[@]}" -commit >"$work/xorriso$n.txt" 2>&1 ||
    { cat "$work/xorriso$n.txt"; exit 2; }
  read -ra args <<<"$line"
  # No display, so that a window cannot open whatever the machine has.
  env -u DISPLAY -u WAYLAND_DISPLAY "$game" --headless "--disc=$copy" --max-time=60 "${args[@]}" \
    >"$work/row$n.out" 2>"$work/row$n.err"
  rc=$?
  rm -f "$copy" "$work/row$n.wad"
  # The line itself, once (the host repeats a fatal stop's message after the program's
  # name when the machine halts).
  said=$(grep -cxF -- "$text" "$work/row$n.err")
  if [ "$rc" -ne "$status" ] || [ "$said" -ne 1 ]; then
    echo "damaged_discs.sh: without $removed, '$line' ended with status $rc (expected $status)" \
      "and said on stderr $said times (expected once): $text"
    echo "  its stderr ends:"
    tail -5 "$work/row$n.err" | sed 's/^/    /'
    echo "  its stdout ends:"
    tail -3 "$work/row$n.out" | sed 's/^/    /'
    failed=1
  fi
done
exit $failed
