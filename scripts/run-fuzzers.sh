#!/usr/bin/env bash
# Runs every fuzz target of a build on a copy of its seed corpus, then fuzzes on from
# it: about a minute in all (every target runs at least two seconds, its seeds first).
# Usage: run-fuzzers.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$1
mapfile -t fuzzers < <(find "$BUILD/fuzz" -maxdepth 2 -type f -executable -name 'fuzz_*' 2>/dev/null | sort)
if [ ${#fuzzers[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets built"
  exit 0
fi
budget=60
# Targets run side by side, one per core, so the minute holds on a machine of any
# size; each gets at least two seconds.
jobs=${FUZZ_JOBS:-$(nproc)}
each=$(( budget * jobs / ${#fuzzers[@]} ))
[ "$each" -gt "$budget" ] && each=$budget
[ "$each" -lt 2 ] && each=2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run_one() {
  local f=$1 name
  name=$(basename "$f")
  mkdir -p "$work/$name"
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/$name/"
  echo "fuzz: $name for ${each}s"
  "$f" -max_total_time="$each" -rss_limit_mb=4096 -timeout=10 -print_final_stats=0 -close_fd_mask=1 \
       "$work/$name" 2>"$work/$name.log" || { tail -n 60 "$work/$name.log"; echo "fuzz: $name FAILED"; return 1; }
}
failed=0
running=0
for f in "${fuzzers[@]}"; do
  run_one "$f" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
[ "$failed" -eq 0 ] || { echo "fuzz: a target FAILED"; exit 1; }
echo "fuzz: ${#fuzzers[@]} targets ran clean"
