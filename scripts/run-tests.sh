#!/usr/bin/env bash
# The README's test command and CI's run.
#
# 1. Builds with clang 14 under AddressSanitizer and UndefinedBehaviorSanitizer, warnings
#    as errors: the libraries (with libFuzzer's coverage instrumentation), the programs,
#    the test programs and the fuzz targets; runs every test, then every fuzz target on
#    its seed corpus for a bounded time.
# 2. Builds the libraries, the programs and the benchmarks again with GCC, optimised as
#    scripts/run-game.sh builds the game, warnings as errors; plays every scripted play
#    (tests/game/play) and the window test and runs each benchmark once, in that build.
#
# What keeps it within CI's time on a machine of two cores: the sanitizer build compiles
# the libraries at -O1 and the test programs' own code at -O0 (the tests spend their time
# in the libraries), with line tables only (enough for the sanitizers' stack traces);
# the libraries and the test programs share precompiled standard headers; lld links.
# The GCC build leaves out the test programs: the sanitizer build compiles them with
# warnings as errors already. When ccache is there it is used: a machine that ran this
# before builds again from its cache, but the time holds without one.
#
# Each phase prints its time when it ends ("ci: PHASE took N s").
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS=0
phase_start=0
phase() {
  echo "ci: $1 took $((SECONDS - phase_start)) s ($SECONDS s in all)"
  phase_start=$SECONDS
}

bash scripts/setup.sh
phase "set-up"

BUILD=${BUILD_DIR:-build/ci}
GCC_BUILD=${GCC_BUILD_DIR:-build/ci-gcc}
JOBS=$(nproc)
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S . -B "$BUILD" -G Ninja "${launcher[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
  -DVANTRA_TEST_FLAGS=-O0 -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DVANTRA_SANITIZE=ON -DVANTRA_FUZZ=ON -DVANTRA_BENCH=OFF -DVANTRA_WERROR=ON
cmake --build "$BUILD" -j "$JOBS"
phase "sanitizer build"

# The tests run side by side, so each draws on its own thread rather than on one GS
# drawing thread per processor; the tests of the drawing threads choose their own counts.
export VANTRA_GS_THREADS=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$BUILD" && ctest -j "$JOBS" --output-on-failure --timeout 600)
phase "tests"

bash scripts/run-fuzzers.sh "$BUILD"
phase "fuzz targets"

# GCC, optimised as scripts/run-game.sh builds the game, every library and program and
# the benchmarks (libFuzzer is clang's), warnings as errors.
cmake -S . -B "$GCC_BUILD" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld \
  -DVANTRA_TEST_PROGRAMS=OFF -DVANTRA_BENCH=ON -DVANTRA_WERROR=ON
cmake --build "$GCC_BUILD" -j "$JOBS"
phase "GCC build"

# Every scripted play of the whole program (tests/game/play) and the window test, in
# the optimised build: under the sanitizers each takes minutes, so the test run above
# skips them. Their golden frames are the same in both builds.
(cd "$GCC_BUILD" && VANTRA_PLAY_TESTS=1 ctest -j "$JOBS" --output-on-failure --timeout 600 -L play_ci)
phase "plays"

# Each benchmark once, for a moment: not a measurement, only so that none stops
# building or running unnoticed (VANTRA_BENCH_SMOKE: one iteration of the benchmarks
# that measure a fixed stretch; the benchmarks that run the game take the demo disc the
# plays made rather than make their own).
demo_disc="$(realpath "$GCC_BUILD")/tests/game/demo.iso"
[ -f "$demo_disc" ] || demo_disc=
unset VANTRA_GS_THREADS
mapfile -t benchmarks < <(find "$GCC_BUILD/bench" -type f -executable -name 'bench_*' 2>/dev/null | sort)
for b in "${benchmarks[@]}"; do
  echo "bench: $(basename "$b")"
  VANTRA_BENCH_SMOKE=1 VANTRA_DEMO_DISC="$demo_disc" "$b" --benchmark_min_time=0.001 >/dev/null || { echo "bench: $(basename "$b") FAILED"; exit 1; }
done
phase "benchmarks"
