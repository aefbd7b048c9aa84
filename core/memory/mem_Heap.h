// The one heap behind every allocation of the game.
//
// Two heap records exist: the global heap, which carves the block it takes from the
// console's free memory at the first allocation, and the small-object heap, which
// serves requests under 1024 bytes from a 2 MB block of the global heap. Each heap is
// a segregated free-list allocator: 25 size classes, each a doubly linked list sorted
// largest first, so an allocation looks only at bin heads.
//
// Every chunk, handed out or free, starts with a 16-byte header; the payload follows
// it. The header's links and a free chunk's bin links are 32-bit console addresses,
// so heap blocks always lie in console memory.
//
// The global operator new and delete route here (see mem_New.cpp): a request made by
// game code on a main-processor thread is served by this heap, every other caller (the
// host layer, the test framework, the sound module on the I/O processor) by the host's
// allocator, and delete chooses by the address it is given.
#pragma once

#include <cstdint>

#include "platform/mem/ConsoleMemory.h"

// A chunk header: four 32-bit words in front of every payload.
struct mem_Chunk {
  std::int32_t size;        // the whole chunk in bytes, header included
  std::int32_t inUse;       // 1 while allocated, 0 while free
  host::ee_addr next;       // the chunk that follows in memory; 0 for the last of a block
  host::ee_addr previous;   // the chunk that precedes it in memory; 0 for the first
};
static_assert(sizeof(mem_Chunk) == 16, "a chunk header is four words");

class mem_Heap {
 public:
  static constexpr int kBinCount = 25;
  static constexpr int kHeaderSize = 16;
  static constexpr int kSplitMinimum = 24;              // smallest remainder worth a chunk
  static constexpr int kSmallLimit = 1024;              // requests below go to the small heap
  static constexpr int kSmallHeapSize = 0x200000;       // 2 MB
  static constexpr int kStartUpBlockSize = 29323172;    // the console's free memory
  static constexpr int kMaxOsBlocks = 32;
  static constexpr std::uint8_t kFillByte = 0xBB;

  // The size class of a chunk size: how many times 32 must be doubled to reach it
  // (0 for every size up to 32, at most 24).
  static int BinIndex(int size);

  void Clear();
  void AddBlock(void* block, int size);
  void InsertFree(mem_Chunk* chunk);
  void* Alloc(int size);
  void Free(void* payload);
  void* AllocAligned(int size, int alignment);
  void* ResizeInPlace(void* payload, int size);
  void* Resize(void* payload, int size);
  void Init();
  int Grow(int size);
  void ReleaseOsBlocks();
  void DumpStats() const;
  int Check() const;
  [[noreturn]] void OutOfMemory(int size) const;

  // The small-object heap: SmallAlloc creates it on its first call (its block comes
  // from the global heap) and returns null when it cannot serve the request.
  static void* SmallAlloc(int size);
  static void SmallFree(void* payload);

  bool IsInitialised() const { return m_Initialised != 0; }
  int TotalBytes() const { return m_TotalBytes; }
  int AllocatedBytes() const { return m_AllocatedBytes; }
  int AllocatedChunks() const { return m_AllocatedChunks; }
  // Allocations served since the heap was last cleared (the benchmarks count them).
  int Allocations() const { return m_Allocations; }
  int OsBytes() const { return m_OsBytes; }
  int OsBlockCount() const { return m_OsBlockCount; }
  // Free chunks of bin k: how many, their total size and the largest.
  void BinStats(int k, int* count, int* bytes, int* largest) const;
  // The sizes of the free chunks of bin k in list order, at most max of them; returns
  // how many the bin holds.
  int BinSizes(int k, int* sizes, int max) const;

 private:
  friend struct mem_HeapAccess;
  mem_Chunk* Split(mem_Chunk* chunk, int n);
  void Unlink(mem_Chunk* chunk);

  int m_Initialised;
  int m_TotalBytes;
  int m_AllocatedBytes;
  int m_AllocatedChunks;
  mem_Chunk* m_Bins[kBinCount];
  int m_OsBytes;
  int m_OsBlockCount;
  struct OsBlock {
    void* start;
    int size;
  } m_OsBlocks[kMaxOsBlocks];
  int m_Allocations;
};

// The entry points every allocation goes through.
void* Mem_Alloc(int size);
void Mem_Free(void* p);
void* Mem_AllocAligned(int size, int alignment);
void* Mem_Realloc(void* p, int size);
void Mem_DumpStats();
void Mem_Shutdown();

// host: forgets the heap of the previous machine, so that the next Mem_Alloc
// initialises a heap over this machine's freshly cleared console memory. Called from
// the start routine's start-up list on every new machine, before any allocation.
void Mem_StartUp();

// The two heap records (tests and the statistics read them).
mem_Heap& Mem_GlobalHeap();
mem_Heap& Mem_SmallHeap();
// True for a pointer strictly inside the small-object heap's block: such a pointer is
// released to the small-object heap, every other one to the global heap.
bool Mem_IsSmallHeapPointer(const void* p);

// host: while an object of this class lives on a thread, operator new on that thread
// uses the host's allocator even on a main-processor thread. The fatal error screen
// holds one while it hands its text to the host, which must work with the heap full.
class mem_HostAllocScope {
 public:
  mem_HostAllocScope();
  ~mem_HostAllocScope();
  mem_HostAllocScope(const mem_HostAllocScope&) = delete;
  mem_HostAllocScope& operator=(const mem_HostAllocScope&) = delete;
  static bool Active();
};
