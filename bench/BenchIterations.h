// Fixed iteration counts of the benchmarks that measure a stretch of fixed length (a
// race's first minutes, a number of frames). CI runs every benchmark once only to see
// that it still builds and runs: with VANTRA_BENCH_SMOKE set in the environment each of
// these runs a single iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

inline benchmark::IterationCount BenchIterations(benchmark::IterationCount n) {
  return std::getenv("VANTRA_BENCH_SMOKE") != nullptr ? 1 : n;
}
