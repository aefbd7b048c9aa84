#!/usr/bin/env bash
# A scripted play of the real game program: runs it headless in virtual time on a disc
# with an input script, then checks its exit status, lines of its output, the files it
# left and chosen frames against golden pictures.
#
#   play.sh --game GAME --disc DISC --dir WORKDIR --script SCRIPT [--status N]
#           [--expect REGEX]... [--frame FIELD=GOLDEN.png]... [--only-if-set VAR]
#           [--prepare COMMAND]... [--check COMMAND]... [--journal] [--sound]
#           [--gs-threads-differential N] -- GAME_ARGUMENTS...
#
# The game runs in its play's folder, so its arguments may name files there
# (--card0=card). Each --prepare command runs (bash, in that folder) before the game,
# e.g. to write the memory card the play loads; each --check command runs there after it
# and fails the play when it fails (the bytes of a save, say).
# With --only-if-set VAR the play is skipped (status 77) unless the environment variable
# VAR is set: for plays that take minutes.
# The game prints its own traces (--traces): the front end's choice, the sessions, the
# classifications and the other lines a play's --expect reads; the two runs of a journal's
# play or of the drawing threads' compare them too.
# Each --expect is an extended regular expression that some output line must match;
# each --frame compares the frame of machine field FIELD with the golden picture (with
# VANTRA_UPDATE_GOLDEN set, the frame is copied over the golden instead).
# With --sound the game writes its sound into sound.wav in its folder (for the checks).
# With --journal the play is the input journal's: it is played in WORKDIR/rec recording
# its journal ("-journal"), then again in WORKDIR/play from the journal alone ("-batch":
# the pads and wheels come back as noted beside the journal, and only the script's cards
# are put in, which the journal does not hold), each folder prepared alike. The checks
# above are the first run's; the second must end the same way, and the two must come out
# the same: every field's hash (frames.txt), the sound (a WAV file), the memory cards'
# files and the output from the program's start message on.
# With --gs-threads-differential N the play is played with the GS model drawing on one
# thread ("--gs-threads=1"; the checks above are that run's), then again in
# WORKDIR/threads with N drawing threads, its folder prepared alike; the two must come
# out the same in the same things as the journal's two runs.
set -uo pipefail
game= disc= dir= script= status=0 needed= journal=0 sound=0 threads=0
expects=() frames=() prepares=() checks=()
while [ $# -gt 0 ]; do
  case "$1" in
    --game) game=$2; shift 2 ;;
    --disc) disc=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --script) script=$2; shift 2 ;;
    --status) status=$2; shift 2 ;;
    --expect) expects+=("$2"); shift 2 ;;
    --frame) frames+=("$2"); shift 2 ;;
    --only-if-set) needed=$2; shift 2 ;;
    --prepare) prepares+=("$2"); shift 2 ;;
    --check) checks+=("$2"); shift 2 ;;
    --journal) journal=1; shift ;;
    --sound) sound=1; shift ;;
    --gs-threads-differential) threads=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "play.sh: unknown argument $1"; exit 2 ;;
  esac
done
gameargs=("$@")
if [ -n "$needed" ] && [ -z "${!needed:-}" ]; then
  echo "play.sh: skipped (set $needed to play it)"
  exit 77
fi
for f in "$game" "$disc" "$script"; do
  [ -f "$f" ] || { echo "play.sh: no file $f"; exit 2; }
done
# The game runs inside the play's folder: every path it is given is made absolute.
game=$(realpath "$game") disc=$(realpath "$disc") script=$(realpath "$script")
rm -rf "$dir" && mkdir -p "$dir" && dir=$(realpath "$dir") || exit 2
list=$(for f in "${frames[@]}"; do printf '%s,' "${f%%=*}"; done)

run() {  # run FOLDER INPUT-SCRIPT [JOURNAL-FLAG [GS-THREADS]]: the game played in FOLDER; its status in rc
  local folder=$1 input=$2 flag=${3:-} gs=${4:-} p a start placed=0
  local args=(--headless "--disc=$disc" "--input-script=$input" "--frames=$folder/frames" --traces)
  [ -n "$gs" ] && args+=("--gs-threads=$gs")
  mkdir -p "$folder/frames" || exit 2
  for p in "${prepares[@]}"; do
    (cd "$folder" && bash -c "$p") || { echo "play.sh: preparing failed: $p"; exit 2; }
  done
  [ -n "$list" ] && args+=("--frame-list=${list%,}")
  [ -n "$flag" ] && args+=("--journal-dir=$folder")
  [ -n "$flag" ] || [ $sound -eq 1 ] || [ -n "$gs" ] && args+=("--sound=$folder/sound.wav")
  # The journal's flag is one of the program's own arguments: after the host's options
  # (which end at the first argument that is none) and before the first "+" command line
  # (whose words run to the next one).
  for a in "${gameargs[@]}"; do
    if [ -n "$flag" ] && [ $placed -eq 0 ] && [ "${a:0:1}" = "+" ]; then args+=("$flag"); placed=1; fi
    args+=("$a")
  done
  [ -n "$flag" ] && [ $placed -eq 0 ] && args+=("$flag")
  start=$(date +%s)
  (cd "$folder" && "$game" "${args[@]}" >"$folder/out.txt" 2>&1)
  rc=$?
  echo "play.sh: exit status $rc after $(($(date +%s) - start)) s of wall time; output in $folder/out.txt"
}

failed=0
main=$dir
[ $journal -eq 1 ] && main=$dir/rec
run "$main" "$script" "$([ $journal -eq 1 ] && echo -journal)" "$([ "$threads" -ne 0 ] && echo 1)"
if [ "$rc" -ne "$status" ]; then
  echo "play.sh: exit status $rc, expected $status"
  failed=1
fi
for e in "${expects[@]}"; do
  grep -Eq -- "$e" "$main/out.txt" || { echo "play.sh: no output line matches '$e'"; failed=1; }
done
for c in "${checks[@]}"; do
  (cd "$main" && bash -c "$c") || { echo "play.sh: check failed: $c"; failed=1; }
done
for f in "${frames[@]}"; do
  field=${f%%=*} golden=${f#*=}
  drawn=$(printf '%s/frames/frame%06d.png' "$main" "$field")
  if [ ! -f "$drawn" ]; then
    echo "play.sh: field $field was not drawn"
    failed=1
  elif [ -n "${VANTRA_UPDATE_GOLDEN:-}" ]; then
    cp "$drawn" "$golden"
  elif ! cmp -s "$drawn" "$golden"; then
    echo "play.sh: field $field differs from $golden (drawn: $drawn)"
    failed=1
  fi
done
[ "$failed" -ne 0 ] && tail -40 "$main/out.txt"

# Whether the run in folder $1 ("the replay", "the run on N threads") came out as the
# main run did: status, every field's hash, the sound, the cards' files and the output.
same() {
  local other=$1 what=$2 card
  [ "$rc" -eq "$status" ] || { echo "play.sh: $what's exit status is $rc, expected $status"; failed=1; }
  cmp "$main/frames/frames.txt" "$other/frames/frames.txt" ||
    { echo "play.sh: $what's fields differ: $(diff "$main/frames/frames.txt" "$other/frames/frames.txt" | head -1)"; failed=1; }
  cmp "$main/sound.wav" "$other/sound.wav" || { echo "play.sh: $what's sound differs"; failed=1; }
  for card in "$main"/card*; do
    [ -d "$card" ] || continue
    diff -r "$card" "$other/${card##*/}" || { echo "play.sh: $what's card ${card##*/} differs"; failed=1; }
  done
  grep -q '^Initialised global heap' "$main/out.txt" || { echo "play.sh: the program did not start"; failed=1; }
  diff <(sed -n '/^Initialised global heap/,$p' "$main/out.txt") <(sed -n '/^Initialised global heap/,$p' "$other/out.txt") ||
    { echo "play.sh: $what's output differs"; failed=1; }
}

if [ "$threads" -ne 0 ]; then
  run "$dir/threads" "$script" "" "$threads"
  same "$dir/threads" "the run on $threads GS drawing threads"
fi

if [ $journal -eq 1 ]; then
  replay=$dir/play
  if [ ! -s "$main/events.jnl" ]; then
    echo "play.sh: no journal recorded"
    exit 1
  fi
  mkdir -p "$replay" && cp "$main/events.jnl" "$main/events.devices" "$replay/" || exit 2
  # The replay's script keeps the cards of the play's and nothing else: the journal has
  # the presses, and the notes beside it the pads and wheels.
  awk '$1 ~ /^[0-9]+$/ && $2 == "card"' "$script" >"$dir/replay.txt"
  run "$replay" "$dir/replay.txt" -batch
  same "$replay" "the replay"
fi
exit $failed
