#!/usr/bin/env bash
# Prints the largest sample magnitude (0 to 32768) of a 48 kHz 16-bit stereo WAV file
# (as the game writes it: a 44-byte header) in the stretch from START_MS, LENGTH_MS
# long.
#
#   wav_peak.sh FILE START_MS LENGTH_MS
set -euo pipefail
od -An -v -td2 -j $((44 + $2 * 192)) -N $(($3 * 192)) "$1" | tr -s ' ' '\n' |
  awk 'NF { v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }'
