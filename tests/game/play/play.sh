#!/usr/bin/env bash
# A scripted play of the real game program: runs it headless in virtual time on a disc
# with an input script, then checks its exit status, lines of its output and chosen
# frames against golden pictures.
#
#   play.sh --game GAME --disc DISC --dir WORKDIR --script SCRIPT --status N
#           [--expect REGEX]... [--frame FIELD=GOLDEN.png]... [--only-if-set VAR]
#           [--prepare COMMAND]... [--check COMMAND]... -- GAME_ARGUMENTS...
#
# Each --prepare command runs (bash, in WORKDIR) before the game, e.g. to write the
# memory card the play loads; each --check command runs in WORKDIR after it and fails
# the play when it fails (the bytes of a save, say).
# With --only-if-set VAR the play is skipped (status 77) unless the environment variable
# VAR is set: for plays that take minutes.
# Each --expect is an extended regular expression that some output line must match;
# each --frame compares the frame of machine field FIELD with the golden picture (with
# VANTRA_UPDATE_GOLDEN set, the frame is copied over the golden instead).
set -uo pipefail
game= disc= dir= script= status=0 needed=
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
    --) shift; break ;;
    *) echo "play.sh: unknown argument $1"; exit 2 ;;
  esac
done
if [ -n "$needed" ] && [ -z "${!needed:-}" ]; then
  echo "play.sh: skipped (set $needed to play it)"
  exit 77
fi
rm -rf "$dir" && mkdir -p "$dir/frames" || exit 2
for p in "${prepares[@]}"; do
  (cd "$dir" && bash -c "$p") || { echo "play.sh: preparing failed: $p"; exit 2; }
done
list=$(for f in "${frames[@]}"; do printf '%s,' "${f%%=*}"; done)
args=(--headless "--disc=$disc" "--input-script=$script" "--frames=$dir/frames")
[ -n "$list" ] && args+=("--frame-list=${list%,}")
start=$(date +%s)
"$game" "${args[@]}" "$@" >"$dir/out.txt" 2>&1
rc=$?
echo "play.sh: exit status $rc after $(($(date +%s) - start)) s of wall time; output in $dir/out.txt"
failed=0
if [ "$rc" -ne "$status" ]; then
  echo "play.sh: exit status $rc, expected $status"
  failed=1
fi
for e in "${expects[@]}"; do
  grep -Eq -- "$e" "$dir/out.txt" || { echo "play.sh: no output line matches '$e'"; failed=1; }
done
for c in "${checks[@]}"; do
  (cd "$dir" && bash -c "$c") || { echo "play.sh: check failed: $c"; failed=1; }
done
for f in "${frames[@]}"; do
  field=${f%%=*} golden=${f#*=}
  drawn=$(printf '%s/frames/frame%06d.png' "$dir" "$field")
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
if [ "$failed" -ne 0 ]; then
  tail -40 "$dir/out.txt"
  exit 1
fi
