#!/usr/bin/env bash
# Runs every fuzz target of a build on a copy of its seed corpus, about two minutes
# in all. Usage: run-fuzzers.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$1
mapfile -t fuzzers < <(find "$BUILD/fuzz" -maxdepth 2 -type f -executable -name 'fuzz_*' 2>/dev/null | sort)
if [ ${#fuzzers[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets built"
  exit 0
fi
budget=120
each=$(( budget / ${#fuzzers[@]} ))
[ "$each" -lt 5 ] && each=5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in "${fuzzers[@]}"; do
  name=$(basename "$f")
  mkdir -p "$work/$name"
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/$name/"
  echo "fuzz: $name for ${each}s"
  "$f" -max_total_time="$each" -rss_limit_mb=4096 -timeout=10 -print_final_stats=0 -close_fd_mask=1 \
       "$work/$name" 2>"$work/$name.log" || { tail -n 60 "$work/$name.log"; echo "fuzz: $name FAILED"; exit 1; }
done
echo "fuzz: ${#fuzzers[@]} targets ran clean"
