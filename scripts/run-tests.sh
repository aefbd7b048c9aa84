#!/usr/bin/env bash
# Builds everything with clang 14 under AddressSanitizer and UndefinedBehaviorSanitizer
# (tests, fuzz targets and benchmarks), runs every test, every benchmark once for a
# moment, then every fuzz target on its seed corpus for a bounded time; last, builds
# everything again with GCC, the compiler of the optimised game build, warnings as
# errors. The sanitizer build keeps line tables only: enough for the sanitizers' stack
# traces, and much less to compile and link than full debug information.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

BUILD=${BUILD_DIR:-build/ci}
GCC_BUILD=${GCC_BUILD_DIR:-build/ci-gcc}
JOBS=$(nproc)
cmake -S . -B "$BUILD" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DVANTRA_SANITIZE=ON -DVANTRA_FUZZ=ON -DVANTRA_BENCH=ON -DVANTRA_WERROR=ON
cmake --build "$BUILD" -j "$JOBS"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$BUILD" && ctest -j "$JOBS" --output-on-failure --timeout 600)

# Each benchmark once, for a moment: not a measurement, only so that none stops
# building or running unnoticed (VANTRA_BENCH_SMOKE: one iteration of the benchmarks
# that measure a fixed stretch; the benchmarks that run the game take the demo disc the
# tests made rather than make their own).
demo_disc="$(realpath "$BUILD")/tests/game/demo.iso"
[ -f "$demo_disc" ] || demo_disc=
mapfile -t benchmarks < <(find "$BUILD/bench" -type f -executable -name 'bench_*' 2>/dev/null | sort)
for b in "${benchmarks[@]}"; do
  echo "bench: $(basename "$b")"
  VANTRA_BENCH_SMOKE=1 VANTRA_DEMO_DISC="$demo_disc" "$b" --benchmark_min_time=0.001 >/dev/null || { echo "bench: $(basename "$b") FAILED"; exit 1; }
done

bash scripts/run-fuzzers.sh "$BUILD"

# GCC, optimised as scripts/run-game.sh builds the game, every target but the fuzz
# targets (libFuzzer is clang's), warnings as errors.
cmake -S . -B "$GCC_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DVANTRA_BENCH=ON -DVANTRA_WERROR=ON
cmake --build "$GCC_BUILD" -j "$JOBS"

# The scripted plays of the whole program (tests/game/play) that fit the CI's time, in
# the optimised build: under the sanitizers each takes minutes, so the test run above
# skips them. Their golden frames are the same in both builds.
(cd "$GCC_BUILD" && VANTRA_PLAY_TESTS=1 ctest -j "$JOBS" --output-on-failure --timeout 600 -L play_ci)
