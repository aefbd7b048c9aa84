// Allocation and release through the game's heap against the host's allocator, for
// the sizes the game allocates most: small objects and list nodes (16 to 100 bytes,
// the small-object heap), strings and records (256 to 1000), and larger buffers
// (4 KB to 64 KB, the global heap).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/memory/mem_Heap.h"
#include "platform/mem/ConsoleMemory.h"

namespace {

void FreshHeap(benchmark::State& state) {
  std::string error;
  if (!host::MapConsoleMemory(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  host::ClearConsoleMemory();
  Mem_StartUp();
  Mem_Free(Mem_Alloc(1));  // initialise both heaps outside the timing
}

// One block allocated and released again, of one size.
void BM_HeapAllocFree(benchmark::State& state) {
  FreshHeap(state);
  const int size = static_cast<int>(state.range(0));
  for (auto _ : state) {
    void* p = Mem_Alloc(size);
    benchmark::DoNotOptimize(p);
    Mem_Free(p);
  }
}

void BM_HostAllocFree(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    void* p = std::malloc(size);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}

// A working set of 1,000 blocks of mixed typical sizes, replaced in random order, as
// a level load or a front-end screen churns them.
constexpr int kTypicalSizes[] = {16, 24, 32, 48, 64, 100, 128, 256, 512, 1000, 4096, 16384, 65536};

template <void* (*Alloc)(int), void (*Free)(void*)>
void Churn(benchmark::State& state) {
  std::mt19937 rng(7);
  std::vector<void*> live(1000, nullptr);
  std::vector<int> sizes(4096);
  std::vector<std::size_t> slots(4096);
  for (int& s : sizes) s = kTypicalSizes[rng() % std::size(kTypicalSizes)];
  for (std::size_t& k : slots) k = rng() % live.size();
  std::size_t i = 0;
  for (auto _ : state) {
    void*& slot = live[slots[i & 4095]];
    if (slot) Free(slot);
    slot = Alloc(sizes[i & 4095]);
    benchmark::DoNotOptimize(slot);
    ++i;
  }
  for (void* p : live)
    if (p) Free(p);
}

void* HostAlloc(int size) { return std::malloc(static_cast<std::size_t>(size)); }

void BM_HeapChurn(benchmark::State& state) {
  FreshHeap(state);
  Churn<&Mem_Alloc, &Mem_Free>(state);
}

void BM_HostChurn(benchmark::State& state) { Churn<&HostAlloc, &std::free>(state); }

}  // namespace

BENCHMARK(BM_HeapAllocFree)->Arg(16)->Arg(48)->Arg(100)->Arg(256)->Arg(1000)->Arg(4096)->Arg(65536);
BENCHMARK(BM_HostAllocFree)->Arg(16)->Arg(48)->Arg(100)->Arg(256)->Arg(1000)->Arg(4096)->Arg(65536);
BENCHMARK(BM_HeapChurn);
BENCHMARK(BM_HostChurn);
