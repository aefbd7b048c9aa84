// Fixed iteration counts of the benchmarks that measure a stretch of fixed length (a
// race's first minutes, a number of frames). CI runs every benchmark once only to see
// that it still builds and runs: with VANTRA_BENCH_SMOKE set in the environment each of
// these runs a single iteration, and the benchmarks that run the game on the demo disc
// take the one the tests made (VANTRA_DEMO_DISC) in place of making their own.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

inline benchmark::IterationCount BenchIterations(benchmark::IterationCount n) {
  return std::getenv("VANTRA_BENCH_SMOKE") != nullptr ? 1 : n;
}

// The GS model's drawing threads for the benchmarks that draw frames of the game
// (bench_race_scene, bench_gs's replayed frame): VANTRA_GS_THREADS, as the host option
// --gs-threads takes it (0, the default: automatic, AutomaticDrawingThreads).
inline int BenchGsThreads() {
  const char* n = std::getenv("VANTRA_GS_THREADS");
  return n != nullptr ? std::atoi(n) : 0;
}

// The demo disc named by VANTRA_DEMO_DISC, or empty when none is named.
inline std::string GivenDemoDisc() {
  const char* path = std::getenv("VANTRA_DEMO_DISC");
  return path != nullptr ? std::string(path) : std::string();
}
