#!/usr/bin/env bash
# The input journal of a whole session: plays the game once recording its input journal
# ("-journal", the pads worked by an input script), then again from the journal alone
# ("-batch", the pad plugged in but untouched), each from the same prepared folder, and
# checks that the two runs come out the same: every field's hash (frames.txt), the sound
# (a WAV file), the memory cards' files and the output from the program's start message
# on.
#
#   journal.sh --game GAME --disc DISC --dir WORKDIR --script SCRIPT
#              [--prepare COMMAND]... [--only-if-set VAR] -- GAME_ARGUMENTS...
#
# Each --prepare command runs (bash) in each run's folder before the game (WORKDIR/rec,
# WORKDIR/play), e.g. to write the card "card" that the arguments name as
# --card0=card. With --only-if-set VAR the check is skipped (status 77) unless VAR is set.
set -uo pipefail
game= disc= dir= script= needed=
prepares=()
while [ $# -gt 0 ]; do
  case "$1" in
    --game) game=$2; shift 2 ;;
    --disc) disc=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --script) script=$2; shift 2 ;;
    --prepare) prepares+=("$2"); shift 2 ;;
    --only-if-set) needed=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "journal.sh: unknown argument $1"; exit 2 ;;
  esac
done
if [ -n "$needed" ] && [ -z "${!needed:-}" ]; then
  echo "journal.sh: skipped (set $needed to play it)"
  exit 77
fi
rm -rf "$dir" && mkdir -p "$dir/rec/frames" "$dir/play/frames" || exit 2
printf '0 pad 0 attach 7\n' >"$dir/replay.txt"
run() {  # run NAME INPUT-SCRIPT JOURNAL-FLAG GAME_ARGUMENTS...
  local name=$1 input=$2 flag=$3 run=$dir/$1
  shift 3
  for p in "${prepares[@]}"; do
    (cd "$run" && bash -c "$p") || { echo "journal.sh: preparing failed: $p"; exit 2; }
  done
  # The journal's flag is one of the program's own arguments: after the host's options
  # (which end at the first argument that is none) and before the first "+" command line
  # (whose words run to the next one).
  local args=() placed=0 a start
  for a in "$@"; do
    if [ $placed -eq 0 ] && [ "${a:0:1}" = "+" ]; then args+=("$flag"); placed=1; fi
    args+=("$a")
  done
  [ $placed -eq 1 ] || args+=("$flag")
  start=$(date +%s)
  (cd "$run" && "$game" --headless "--disc=$disc" "--input-script=$input" "--journal-dir=$run" "--frames=$run/frames" \
    "--sound=$run/sound.wav" "${args[@]}" >"$run/out.txt" 2>&1)
  echo "journal.sh: $name: exit status $? after $(($(date +%s) - start)) s of wall time"
}
run rec "$script" -journal "$@"
[ -s "$dir/rec/events.jnl" ] || { echo "journal.sh: no journal recorded"; tail -20 "$dir/rec/out.txt"; exit 1; }
cp "$dir/rec/events.jnl" "$dir/play/events.jnl"
run play "$dir/replay.txt" -batch "$@"
failed=0
cmp "$dir/rec/frames/frames.txt" "$dir/play/frames/frames.txt" ||
  { echo "journal.sh: the fields differ from the first: $(diff "$dir/rec/frames/frames.txt" "$dir/play/frames/frames.txt" | head -1)"; failed=1; }
cmp "$dir/rec/sound.wav" "$dir/play/sound.wav" || { echo "journal.sh: the sound differs"; failed=1; }
for card in "$dir"/rec/card*; do
  [ -d "$card" ] || continue
  diff -r "$card" "$dir/play/${card##*/}" || { echo "journal.sh: the card ${card##*/} differs"; failed=1; }
done
diff <(sed -n '/^Let it roll/,$p' "$dir/rec/out.txt") <(sed -n '/^Let it roll/,$p' "$dir/play/out.txt") ||
  { echo "journal.sh: the output differs"; failed=1; }
grep -q '^Let it roll' "$dir/rec/out.txt" || { echo "journal.sh: the program did not start"; failed=1; }
exit $failed
