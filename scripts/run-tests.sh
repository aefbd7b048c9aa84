#!/usr/bin/env bash
# Builds everything with clang 14 under AddressSanitizer and UndefinedBehaviorSanitizer
# (tests, fuzz targets and benchmarks), runs every test, then every fuzz target on its
# seed corpus for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

BUILD=${BUILD_DIR:-build/ci}
JOBS=$(nproc)
cmake -S . -B "$BUILD" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DVANTRA_SANITIZE=ON -DVANTRA_FUZZ=ON -DVANTRA_BENCH=ON -DVANTRA_WERROR=ON
cmake --build "$BUILD" -j "$JOBS"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$BUILD" && ctest -j "$JOBS" --output-on-failure --timeout 300)

bash scripts/run-fuzzers.sh "$BUILD"
