#!/usr/bin/env bash
# Builds the game optimised, builds the demo disc and runs the game on it.
# Host options (see --help) and the game's own arguments pass through.
#
# The disc (BUILD/demo.iso) is written again only when mkdisc or the files it reads
# (the commentary's speech under BUILD/commentary) are newer than it: mkdisc writes the
# same bytes from the same inputs. --help, and host options the game refuses, are
# answered before the disc is looked at.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

BUILD=${BUILD_DIR:-build/release}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVANTRA_TESTS=OFF -DVANTRA_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target game mkdisc
game="$BUILD/game/game"

# The game's own parser checks the host options: "--help" first makes it stop after
# them (status 0), or say what is wrong (status 2) without starting a machine.
for arg in "$@"; do
  case "$arg" in
    --help) exec "$game" "$@" ;;
    --) break ;;
  esac
done
"$game" --help "$@" >/dev/null || exit $?

disc="$BUILD/demo.iso"
if [ ! -f "$disc" ] || [ "$BUILD/tools/mkdisc/mkdisc" -nt "$disc" ] ||
   [ -n "$(find "$BUILD/commentary" -type f -newer "$disc" -print -quit 2>/dev/null)" ]; then
  # Written beside the old disc and moved over it, so that a build that stops halfway
  # leaves no half disc that looks new.
  "$BUILD/tools/mkdisc/mkdisc" --out "$disc.new"
  mv "$disc.new" "$disc"
fi
exec "$game" --disc "$disc" "$@"
