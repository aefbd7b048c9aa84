#!/usr/bin/env bash
# Prints the root-mean-square (0 to 65536, rounded) of the sample-by-sample difference of
# two 48 kHz 16-bit stereo WAV files (as the game writes them: a 44-byte header) in the
# stretch from START_MS, LENGTH_MS long: 0 when they sound the same there.
#
#   wav_difference.sh FILE1 FILE2 START_MS LENGTH_MS
set -euo pipefail
samples() { od -An -v -td2 -j $((44 + $3 * 192)) -N $(($4 * 192)) "$1" | tr -s ' ' '\n' | awk NF; }
paste <(samples "$1" "$2" "$3" "$4") <(samples "$2" "$1" "$3" "$4") |
  awk '{ d = $1 - $2; s += d * d; n++ } END { printf "%d\n", n ? sqrt(s / n) + 0.5 : 0 }'
