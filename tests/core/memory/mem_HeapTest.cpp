#include "core/memory/mem_Heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/ee/eekernel.h"
#include "platform/gslib/libdev.h"
#include "platform/host/Host.h"
#include "platform/hwreg/HwRegisters.h"
#include "platform/machine/Machine.h"
#include "platform/mem/ConsoleMemory.h"

namespace {

// A heap of its own over a stretch of console memory that the global heap never
// hands out (the program image's place below it).
constexpr host::ee_addr kTestBlock = 0x00200000;

class HeapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host::MapConsoleMemory(&error)) << error;
    host::ClearConsoleMemory();
  }

  // A fresh heap whose one free chunk has exactly `size` bytes.
  mem_Heap& Fresh(int size) {
    heap = mem_Heap{};
    heap.Clear();
    heap.AddBlock(host::EePointer(kTestBlock, size), size);
    return heap;
  }

  int FreeChunks() const {
    int total = 0;
    for (int k = 0; k < mem_Heap::kBinCount; ++k) {
      int count;
      heap.BinStats(k, &count, nullptr, nullptr);
      total += count;
    }
    return total;
  }

  mem_Heap heap{};
};

TEST_F(HeapTest, SizeClassesAndChunkSizes) {
  struct Case {
    int size;
    int bin;
  };
  const Case bins[] = {{1, 0},  {32, 0},   {33, 1},   {64, 1},          {65, 2},
                       {1024, 5}, {1025, 6}, {29323172, 20}, {0x7FFFFFFF, 24}};
  for (const Case& c : bins) EXPECT_EQ(mem_Heap::BinIndex(c.size), c.bin) << c.size;

  // The chunk a request occupies: request + 16-byte header, rounded up to 16.
  struct Request {
    int request;
    int chunk;
  };
  const Request requests[] = {{1, 32}, {16, 32}, {17, 48}, {100, 128}, {1000, 1024}, {4096, 4112}};
  for (const Request& r : requests) {
    Fresh(8192);
    void* p = heap.Alloc(r.request);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
    EXPECT_EQ(heap.AllocatedBytes(), r.chunk) << r.request;
    heap.Free(p);
    EXPECT_EQ(heap.AllocatedBytes(), 0);
    EXPECT_EQ(FreeChunks(), 1);
  }
}

TEST_F(HeapTest, SplitsOnlyWhenTheRestCanBeAChunk) {
  struct Case {
    int free;       // the one free chunk
    int request;
    int allocated;  // the chunk handed out
    int rest;       // the free chunk left over, 0 for none
  };
  const Case cases[] = {
      {80, 17, 48, 32},   // 32 bytes remain: a chunk of their own
      {64, 17, 64, 0},    // 16 bytes remain: they stay inside the allocated chunk
      {72, 17, 48, 24},   // 24 bytes: exactly enough to split
      {48, 17, 48, 0},
  };
  for (const Case& c : cases) {
    Fresh(c.free);
    ASSERT_NE(heap.Alloc(c.request), nullptr) << c.free;
    EXPECT_EQ(heap.AllocatedBytes(), c.allocated) << c.free;
    int sizes[4] = {};
    EXPECT_EQ(heap.BinSizes(0, sizes, 4), c.rest ? 1 : 0) << c.free;
    if (c.rest) { EXPECT_EQ(sizes[0], c.rest); }
  }
  Fresh(64);
  EXPECT_EQ(heap.Alloc(49), nullptr);  // needs 80
}

TEST_F(HeapTest, NeighboursMergeWhateverTheReleaseOrder) {
  std::array<int, 3> order = {0, 1, 2};
  do {
    Fresh(4 * 128);
    void* p[4];
    for (void*& q : p) q = heap.Alloc(100);  // four 128-byte chunks fill the block
    ASSERT_NE(p[3], nullptr);
    for (int i : order) heap.Free(p[i]);
    int sizes[4] = {};
    EXPECT_EQ(FreeChunks(), 1);
    EXPECT_EQ(heap.BinSizes(mem_Heap::BinIndex(384), sizes, 4), 1);
    EXPECT_EQ(sizes[0], 384);
    EXPECT_EQ(heap.Check(), 1);
    heap.Free(p[3]);
    EXPECT_EQ(FreeChunks(), 1);
    EXPECT_EQ(heap.AllocatedChunks(), 0);
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(HeapTest, BinsKeepLargestFirstAndTakeTheLastFiledOfEqualSize) {
  Fresh(4096);
  // a, b: equal 96-byte chunks; c: 80 bytes; guards keep them apart.
  void* a = heap.Alloc(80);
  void* g1 = heap.Alloc(1);
  void* c = heap.Alloc(64);
  void* g2 = heap.Alloc(1);
  void* b = heap.Alloc(80);
  void* g3 = heap.Alloc(1);
  ASSERT_TRUE(a && b && c && g1 && g2 && g3);
  heap.Free(a);
  heap.Free(c);
  heap.Free(b);
  int sizes[4] = {};
  ASSERT_EQ(heap.BinSizes(2, sizes, 4), 3);
  EXPECT_EQ(sizes[0], 96);
  EXPECT_EQ(sizes[1], 96);
  EXPECT_EQ(sizes[2], 80);
  EXPECT_EQ(heap.Check(), 1);
  EXPECT_EQ(heap.Alloc(80), b);  // filed last, taken first
  EXPECT_EQ(heap.Alloc(80), a);
}

TEST_F(HeapTest, AlignedBlocksAreAlignedAndGiveEveryByteBack) {
  for (int alignment : {16, 64, 128, 4096}) {
    Fresh(64 * 1024);
    void* before = heap.Alloc(40);  // so the block does not start the heap
    void* p = heap.AllocAligned(100, alignment);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % std::uintptr_t(alignment), 0u) << alignment;
    EXPECT_EQ(heap.AllocatedChunks(), 2);
    EXPECT_EQ(heap.Allocations(), 2);  // an aligned block counts once
    std::memset(p, 0x5A, 100);
    EXPECT_EQ(heap.Check(), 1);
    heap.Free(p);
    heap.Free(before);
    EXPECT_EQ(heap.AllocatedBytes(), 0);
    EXPECT_EQ(heap.AllocatedChunks(), 0);
    EXPECT_EQ(heap.Allocations(), 2);  // releases do not count
    EXPECT_EQ(FreeChunks(), 1) << alignment;
  }
}

TEST_F(HeapTest, ResizeGrowsIntoAFreeNeighbourElseMovesAndKeepsTheBytes) {
  Fresh(4096);
  char* p = static_cast<char*>(heap.Alloc(40));
  void* q = heap.Alloc(40);
  void* guard = heap.Alloc(40);
  std::memcpy(p, "0123456789", 11);
  heap.Free(q);
  EXPECT_EQ(heap.ResizeInPlace(p, 100), p);  // 64 + 64 free neighbour reach 128
  EXPECT_EQ(heap.AllocatedBytes(), 128 + 64);
  EXPECT_EQ(heap.ResizeInPlace(p, 200), nullptr);  // the guard is in use
  char* moved = static_cast<char*>(heap.Resize(p, 200));
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved, p);
  EXPECT_STREQ(moved, "0123456789");
  EXPECT_EQ(heap.Resize(moved, 40), moved);  // shrinks in place
  EXPECT_STREQ(moved, "0123456789");
  heap.Free(moved);
  heap.Free(guard);
  EXPECT_EQ(heap.AllocatedBytes(), 0);
  EXPECT_EQ(heap.Check(), 1);
}

// Random allocations and releases of the game's usual sizes: every payload keeps its
// bytes, the counters add up, the free lists stay sound, and everything merges back.
TEST_F(HeapTest, RandomTrafficKeepsEveryBlockIntact) {
  constexpr int kSize = 1 << 20;
  Fresh(kSize);
  std::mt19937 rng(12345);
  struct Block {
    std::uint8_t* p;
    int size;
    std::uint8_t fill;
  };
  std::vector<Block> live;
  for (int step = 0; step < 20000; ++step) {
    const bool alloc = live.empty() || (live.size() < 400 && rng() % 3 != 0);
    if (alloc) {
      const int sizes[] = {1, 12, 16, 24, 48, 100, 160, 256, 600, 1000, 2048, 5000, 20000};
      const int size = sizes[rng() % std::size(sizes)] + int(rng() % 8);
      const bool aligned = rng() % 10 == 0;
      auto* p = static_cast<std::uint8_t*>(aligned ? heap.AllocAligned(size, 64) : heap.Alloc(size));
      if (!p) continue;
      const std::uint8_t fill = static_cast<std::uint8_t>(rng());
      std::memset(p, fill, size_t(size));
      live.push_back({p, size, fill});
    } else {
      const size_t i = rng() % live.size();
      const Block b = live[i];
      for (int j = 0; j < b.size; ++j) ASSERT_EQ(b.p[j], b.fill) << "block overwritten";
      heap.Free(b.p);
      live[i] = live.back();
      live.pop_back();
    }
    if (step % 1000 == 0) { ASSERT_EQ(heap.Check(), 1); }
  }
  for (const Block& b : live) heap.Free(b.p);
  EXPECT_EQ(heap.AllocatedBytes(), 0);
  EXPECT_EQ(heap.AllocatedChunks(), 0);
  EXPECT_EQ(FreeChunks(), 1);
  EXPECT_EQ(heap.TotalBytes(), kSize);
}

// The global entry points, directly on console memory (no machine needed).
class GlobalHeapTest : public HeapTest {
 protected:
  void SetUp() override {
    HeapTest::SetUp();
    Mem_StartUp();
  }
};

TEST_F(GlobalHeapTest, RoutesRequestsBetweenTheSmallObjectHeapAndTheGlobalHeap) {
  EXPECT_EQ(Mem_Alloc(0), nullptr);
  EXPECT_EQ(Mem_Alloc(-5), nullptr);
  EXPECT_TRUE(Mem_GlobalHeap().IsInitialised());
  EXPECT_FALSE(Mem_SmallHeap().IsInitialised());
  EXPECT_EQ(Mem_GlobalHeap().OsBytes(), mem_Heap::kStartUpBlockSize);
  EXPECT_EQ(Mem_GlobalHeap().OsBlockCount(), 1);

  void* small = Mem_Alloc(1023);
  void* large = Mem_Alloc(1024);
  EXPECT_TRUE(Mem_IsSmallHeapPointer(small));
  EXPECT_FALSE(Mem_IsSmallHeapPointer(large));
  EXPECT_TRUE(host::IsConsoleMemory(small, 1023));
  EXPECT_TRUE(host::IsConsoleMemory(large, 1024));
  EXPECT_EQ(Mem_SmallHeap().AllocatedChunks(), 1);

  // The small-object heap's block is the payload of one global chunk; only pointers
  // strictly inside it belong to the small-object heap.
  const auto* start = static_cast<const std::uint8_t*>(small) - mem_Heap::kHeaderSize;
  struct Case {
    const void* p;
    bool small;
  };
  const Case cases[] = {{start, false},
                        {start + 16, true},
                        {start + mem_Heap::kSmallHeapSize - 1, true},
                        {start + mem_Heap::kSmallHeapSize, false}};
  for (const Case& c : cases) EXPECT_EQ(Mem_IsSmallHeapPointer(c.p), c.small) << c.p;

  Mem_Free(small);
  Mem_Free(large);
  Mem_Free(nullptr);
  EXPECT_EQ(Mem_SmallHeap().AllocatedBytes(), 0);
  EXPECT_EQ(Mem_GlobalHeap().AllocatedChunks(), 1);  // the small-object heap's block

  void* aligned = Mem_AllocAligned(100, 64);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 64, 0u);
  Mem_Free(aligned);
  EXPECT_EQ(Mem_GlobalHeap().AllocatedBytes(), mem_Heap::kSmallHeapSize + mem_Heap::kHeaderSize);
}

TEST_F(GlobalHeapTest, ReallocKeepsTheBytesAndGrowsTheHeapOnlyWhenItMust) {
  auto* p = static_cast<char*>(Mem_Alloc(2000));
  std::memcpy(p, "abc", 4);
  auto* q = static_cast<char*>(Mem_Realloc(p, 5000));
  ASSERT_NE(q, nullptr);
  EXPECT_STREQ(q, "abc");
  auto* s = static_cast<char*>(Mem_Alloc(10));
  std::memcpy(s, "xyz", 4);
  auto* t = static_cast<char*>(Mem_Realloc(s, 3000));  // leaves the small-object heap
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(Mem_IsSmallHeapPointer(t));
  EXPECT_STREQ(t, "xyz");
  // Larger than all free memory: the console's free memory is all taken, so growing
  // is refused and the block stays where it was.
  EXPECT_EQ(Mem_Realloc(q, 40 << 20), nullptr);
  EXPECT_STREQ(q, "abc");
  EXPECT_EQ(Mem_GlobalHeap().OsBlockCount(), 1);
  Mem_Free(q);
  Mem_Free(t);
  EXPECT_EQ(Mem_GlobalHeap().Check(), 1);
}

// Running out is fatal: the report of the free lists reaches the fatal error screen,
// which halts the machine with its own status.
TEST(HeapOutOfMemory, ReachesTheFatalErrorScreen) {
  struct Case {
    const char* name;
    int (*body)();
    const char* first;
  };
  const Case cases[] = {
      {"one huge request",
       [] {
         Mem_StartUp();
         Mem_Alloc(30000000);
         return 0;
       },
       "Attempted to allocate 30000000 bytes!\n\n"},
      {"exhausted by operator new",
       [] {
         Mem_StartUp();
         for (;;) {
           char* volatile block = new char[1 << 20];
           block[0] = 1;
         }
         return 0;
       },
       "Fatally out of memory trying to allocate 1048576 bytes\n"},
      {"aligned request",
       [] {
         Mem_StartUp();
         Mem_AllocAligned(30000000, 64);
         return 0;
       },
       "Attempted to allocate 30000000 bytes!\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const host::RunResult r = host::RunMachine(host::MachineOptions{}, c.body);
    EXPECT_EQ(r.status, host::kExitFatal);
    EXPECT_EQ(r.text.rfind(c.first, 0), 0u) << r.text;
    EXPECT_NE(r.text.find("Allocated 28635Kb from OS in 1 blocks\n2097152 used for small heap\n"),
              std::string::npos)
        << r.text;
    EXPECT_NE(r.text.find("Total of "), std::string::npos) << r.text;
  }
}

// Game code on a main-processor thread allocates from the heap in console memory;
// the test's own thread and host threads use the host's allocator; delete sends each
// block back where it came from.
TEST(HeapRouting, NewServesMainProcessorThreadsFromConsoleMemoryOnly) {
  int* outside = new int(1);
  EXPECT_FALSE(host::IsConsoleMemory(outside, sizeof *outside));
  const host::RunResult r = host::RunMachine(host::MachineOptions{}, [outside] {
    Mem_StartUp();
    auto* inside = new std::vector<int>(100, 7);
    if (!host::IsConsoleMemory(inside, sizeof *inside) ||
        !host::IsConsoleMemory(inside->data(), 100 * sizeof(int)))
      return 10;
    const int before = Mem_GlobalHeap().AllocatedChunks() + Mem_SmallHeap().AllocatedChunks();
    bool hostThreadInConsoleMemory = true;
    std::thread([&] {
      int* p = new int(3);
      hostThreadInConsoleMemory = host::IsConsoleMemory(p, sizeof *p);
      delete p;
    }).join();
    if (hostThreadInConsoleMemory) return 11;
    // The kernel's own bookkeeping, made on this thread inside its calls, stays out
    // of console memory too.
    SemaParam sp{};
    sp.max_count = 1;
    const int sema = CreateSema(&sp);
    ThreadParam tp{};
    tp.func = [](void*) {};
    tp.stack = Mem_Alloc(4096);
    tp.stackSize = 4096;
    tp.initPriority = 64;
    const int thread = CreateThread(&tp);
    const int during = Mem_GlobalHeap().AllocatedChunks() + Mem_SmallHeap().AllocatedChunks();
    DeleteThread(thread);
    DeleteSema(sema);
    Mem_Free(tp.stack);
    if (during != before + 1) return 13;  // the stack only
    delete outside;  // a host block released on a main-processor thread
    delete inside;
    const int after = Mem_GlobalHeap().AllocatedChunks() + Mem_SmallHeap().AllocatedChunks();
    return after == before - 2 ? 0 : 12;
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

bool g_handlerBlockInConsoleMemory;

// The host layer's calls made from game code allocate from the host: a register write
// that the models report (the report is kept for the whole process) and the debug
// console's text leave the heap as it was. A game interrupt handler is game code and
// allocates from the heap.
TEST(HeapRouting, HostLayerCallsUseTheHostAndGameHandlersTheHeap) {
  const host::RunResult r = host::RunMachine(host::MachineOptions{}, [] {
    Mem_StartUp();
    const int before = Mem_GlobalHeap().AllocatedChunks() + Mem_SmallHeap().AllocatedChunks();
    HwWrite32(0x10000010, 3);  // a timer register: no model handles it
    const int console = sceDevConsOpen(0, 0, 40, 8);
    sceDevConsPrintf(console, "lap %d", 3);
    const int during = Mem_GlobalHeap().AllocatedChunks() + Mem_SmallHeap().AllocatedChunks();
    sceDevConsClose(console);
    if (during != before) return 10;

    g_handlerBlockInConsoleMemory = false;
    AddIntcHandler(INTC_TIM0, [](int) {
      int* p = new int(1);
      g_handlerBlockInConsoleMemory = host::IsConsoleMemory(p, sizeof *p);
      delete p;
      return 0;
    }, 0);
    host::RaiseIntc(INTC_TIM0);
    EnableIntc(INTC_TIM0);
    return g_handlerBlockInConsoleMemory ? 0 : 11;
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

#if defined(VANTRA_SANITIZE)
// Chunk headers and free chunks are poisoned: a write past a block's end into the next
// header, or a use after release, is reported where it happens.
TEST_F(HeapTest, SanitizerCatchesOverrunsAndUseAfterRelease) {
  Fresh(4096);
  auto* p = static_cast<char*>(heap.Alloc(32));
  heap.Alloc(32);
  EXPECT_DEATH(p[32] = 1, "use-after-poison");
  heap.Free(p);
  EXPECT_DEATH(p[0] = 1, "use-after-poison");
}
#endif

}  // namespace
