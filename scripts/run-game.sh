#!/usr/bin/env bash
# Builds the game optimised, builds the demo disc and runs the game on it.
# Host options (see --help) and the game's own arguments pass through.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

BUILD=${BUILD_DIR:-build/release}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVANTRA_TESTS=OFF -DVANTRA_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target game mkdisc
"$BUILD/tools/mkdisc/mkdisc" --out "$BUILD/demo.iso"
exec "$BUILD/game/game" --disc "$BUILD/demo.iso" "$@"
