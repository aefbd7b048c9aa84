#include "core/memory/mem_Heap.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/system/FatalErrorScreen.h"
#include "platform/machine/ConsoleThreadLocal.h"

#if defined(VANTRA_SANITIZE)
#include <sanitizer/asan_interface.h>
#define MEM_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define MEM_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define MEM_POISON(p, n) ((void)(p), (void)(n))
#define MEM_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// Under the sanitizers every chunk header and every free chunk is poisoned, so that a
// write past the end of a block, a use after release or a double release into a
// header is reported where it happens. The heap itself reaches headers and bin links
// only through the accessors below, which open the words for the one access.
struct mem_HeapAccess {
  static mem_Chunk* ChunkOf(const void* payload) {
    return reinterpret_cast<mem_Chunk*>(const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(payload)) -
                                        mem_Heap::kHeaderSize);
  }
  static void* PayloadOf(mem_Chunk* c) {
    return reinterpret_cast<std::uint8_t*>(c) + mem_Heap::kHeaderSize;
  }
  static mem_Chunk* At(host::ee_addr a) {
    return reinterpret_cast<mem_Chunk*>(static_cast<std::uintptr_t>(a));
  }
  static host::ee_addr Addr(const mem_Chunk* c) {
    return static_cast<host::ee_addr>(reinterpret_cast<std::uintptr_t>(c));
  }
  static mem_Chunk* Offset(mem_Chunk* c, int bytes) {
    return reinterpret_cast<mem_Chunk*>(reinterpret_cast<std::uint8_t*>(c) + bytes);
  }

  static int Size(const mem_Chunk* c) {
    MEM_UNPOISON(c, sizeof *c);
    const int v = c->size;
    MEM_POISON(c, sizeof *c);
    return v;
  }
  static int InUse(const mem_Chunk* c) {
    MEM_UNPOISON(c, sizeof *c);
    const int v = c->inUse;
    MEM_POISON(c, sizeof *c);
    return v;
  }
  static mem_Chunk* Next(const mem_Chunk* c) {
    MEM_UNPOISON(c, sizeof *c);
    const host::ee_addr v = c->next;
    MEM_POISON(c, sizeof *c);
    return At(v);
  }
  static mem_Chunk* Previous(const mem_Chunk* c) {
    MEM_UNPOISON(c, sizeof *c);
    const host::ee_addr v = c->previous;
    MEM_POISON(c, sizeof *c);
    return At(v);
  }
  static void Set(mem_Chunk* c, int size, int inUse, mem_Chunk* next, mem_Chunk* previous) {
    MEM_UNPOISON(c, sizeof *c);
    c->size = size;
    c->inUse = inUse;
    c->next = Addr(next);
    c->previous = Addr(previous);
    MEM_POISON(c, sizeof *c);
  }
  static void SetSize(mem_Chunk* c, int size) {
    MEM_UNPOISON(c, sizeof *c);
    c->size = size;
    MEM_POISON(c, sizeof *c);
  }
  static void SetInUse(mem_Chunk* c, int inUse) {
    MEM_UNPOISON(c, sizeof *c);
    c->inUse = inUse;
    MEM_POISON(c, sizeof *c);
  }
  static void SetNext(mem_Chunk* c, mem_Chunk* next) {
    MEM_UNPOISON(c, sizeof *c);
    c->next = Addr(next);
    MEM_POISON(c, sizeof *c);
  }
  static void SetPrevious(mem_Chunk* c, mem_Chunk* previous) {
    MEM_UNPOISON(c, sizeof *c);
    c->previous = Addr(previous);
    MEM_POISON(c, sizeof *c);
  }

  // A free chunk keeps its bin links in the first two words of its payload.
  static host::ee_addr* Links(const mem_Chunk* c) {
    return reinterpret_cast<host::ee_addr*>(const_cast<std::uint8_t*>(
        reinterpret_cast<const std::uint8_t*>(c) + mem_Heap::kHeaderSize));
  }
  static mem_Chunk* BinNext(const mem_Chunk* c) {
    host::ee_addr* l = Links(c);
    MEM_UNPOISON(l, 8);
    const host::ee_addr v = l[0];
    MEM_POISON(l, 8);
    return At(v);
  }
  static mem_Chunk* BinPrevious(const mem_Chunk* c) {
    host::ee_addr* l = Links(c);
    MEM_UNPOISON(l, 8);
    const host::ee_addr v = l[1];
    MEM_POISON(l, 8);
    return At(v);
  }
  static void SetBinLinks(mem_Chunk* c, mem_Chunk* next, mem_Chunk* previous) {
    host::ee_addr* l = Links(c);
    MEM_UNPOISON(l, 8);
    l[0] = Addr(next);
    l[1] = Addr(previous);
    MEM_POISON(l, 8);
  }
  static void SetBinNext(mem_Chunk* c, mem_Chunk* next) {
    host::ee_addr* l = Links(c);
    MEM_UNPOISON(l, 8);
    l[0] = Addr(next);
    MEM_POISON(l, 8);
  }
  static void SetBinPrevious(mem_Chunk* c, mem_Chunk* previous) {
    host::ee_addr* l = Links(c);
    MEM_UNPOISON(l, 8);
    l[1] = Addr(previous);
    MEM_POISON(l, 8);
  }

  // The payload a caller may touch: [payload, payload + bytes).
  static void OpenPayload(mem_Chunk* c, int bytes) {
    MEM_POISON(PayloadOf(c), Size(c) - mem_Heap::kHeaderSize);
    MEM_UNPOISON(PayloadOf(c), bytes);
  }
  static void ClosePayload(mem_Chunk* c) {
    MEM_POISON(PayloadOf(c), Size(c) - mem_Heap::kHeaderSize);
  }
};

namespace {

using A = mem_HeapAccess;

// The chunk size that serves a request: the request plus the header, rounded up to a
// multiple of 16.
// mend: the sum was formed in 32-bit arithmetic, so a request near 2 GB wrapped round
// to a small chunk; such a request now yields 0 (cannot be served).
int ChunkSizeFor(int request) {
  const long long n = (static_cast<long long>(request) + 31) & 0x7FFFFFF0LL;
  return n > INT_MAX - 15 ? 0 : static_cast<int>(n);
}

// host: the console's C library handed out the free memory between the end of the
// program's image and the main thread's stack (the top 256 KB of RAM). Here that
// range of console memory stands for it; the first megabytes above the console
// kernel's area stand for the program's image and are not handed out.
constexpr std::uintptr_t kOsRegionEnd = host::kEeRamEnd - 256 * 1024;
constexpr std::uintptr_t kOsRegionStart = 0x003C9000;
static_assert(kOsRegionEnd - kOsRegionStart >= std::uintptr_t(mem_Heap::kStartUpBlockSize));
std::uintptr_t g_osTop = kOsRegionStart;

void* OsTake(int size) {
  if (size <= 0 || !host::ConsoleMemoryMapped()) return nullptr;
  const std::uintptr_t start = (g_osTop + 15) & ~std::uintptr_t(15);
  if (start + std::uintptr_t(size) > kOsRegionEnd) return nullptr;
  g_osTop = start + std::uintptr_t(size);
  return reinterpret_cast<void*>(start);
}

void OsGive(void* block, int size) {
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
  if (start + std::uintptr_t(size) >= g_osTop) g_osTop = start;
}

// host: a process runs many machines (every test boots its own), and each starts with
// cleared console memory. The heap leaves a mark in console memory below its block;
// when the mark is gone, the memory was cleared under it and the heap starts afresh
// over the new machine, should the start-up list not have reset it already.
constexpr std::uintptr_t kMachineMark = kOsRegionStart - 16;
constexpr std::uint64_t kMachineMarkValue = 0x6D656D5F48656170ull;

mem_Heap g_globalHeap;
mem_Heap g_smallHeap;
std::uint8_t* g_smallStart = nullptr;
std::uint8_t* g_smallEnd = nullptr;

// host: the console's kernel never ran two threads at once, so the heap took no lock.
// Under the host kernel the same holds for every main-processor thread (each runs
// only while it holds the processor's turn, and the hand-over orders memory), and
// only those threads allocate here. The flag below is therefore never contended; it
// keeps the heap sound should a host thread release a console-memory block while
// the machine runs.
std::atomic_flag g_heapBusy = ATOMIC_FLAG_INIT;

struct HeapLock {
  HeapLock() {
    while (g_heapBusy.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~HeapLock() { g_heapBusy.clear(std::memory_order_release); }
};

thread_local int t_hostAllocScopes = 0;
// It describes the console thread that runs: it follows it from fiber to fiber.
[[maybe_unused]] const bool kHostAllocScopesFollowed = host::FollowConsoleThread([] { return &t_hostAllocScopes; });

}  // namespace

int mem_Heap::BinIndex(int size) {
  if (size <= 32) return 0;
  // The smallest k with 32 * 2^k >= size: the bit length of (size - 1), less 5.
  const int k = 32 - __builtin_clz(static_cast<unsigned>(size - 1)) - 5;
  return k < kBinCount - 1 ? k : kBinCount - 1;
}

void mem_Heap::Clear() {
  for (mem_Chunk*& b : m_Bins) b = nullptr;
  m_AllocatedChunks = 0;
  m_Allocations = 0;
}

void mem_Heap::AddBlock(void* block, int size) {
  mem_Chunk* c = static_cast<mem_Chunk*>(block);
  MEM_POISON(block, size);
  A::Set(c, size, 0, nullptr, nullptr);
  m_TotalBytes += size;
  InsertFree(c);
}

void mem_Heap::InsertFree(mem_Chunk* chunk) {
  A::SetInUse(chunk, 0);
  const int size = A::Size(chunk);
  const int k = BinIndex(size);
  mem_Chunk* before = nullptr;
  mem_Chunk* at = m_Bins[k];
  while (at && A::Size(at) > size) {
    before = at;
    at = A::BinNext(at);
  }
  A::SetBinLinks(chunk, at, before);
  if (at) A::SetBinPrevious(at, chunk);
  if (before)
    A::SetBinNext(before, chunk);
  else
    m_Bins[k] = chunk;
}

void mem_Heap::Unlink(mem_Chunk* chunk) {
  mem_Chunk* next = A::BinNext(chunk);
  mem_Chunk* previous = A::BinPrevious(chunk);
  if (next) A::SetBinPrevious(next, previous);
  if (previous)
    A::SetBinNext(previous, next);
  else
    m_Bins[BinIndex(A::Size(chunk))] = next;
}

// Cuts the chunk down to n bytes when 24 bytes or more would remain; the rest becomes
// a free chunk right after it. Returns the remainder, or null when nothing was cut.
mem_Chunk* mem_Heap::Split(mem_Chunk* chunk, int n) {
  const int size = A::Size(chunk);
  if (size - n < kSplitMinimum) return nullptr;
  mem_Chunk* rest = A::Offset(chunk, n);
  mem_Chunk* oldNext = A::Next(chunk);
  A::Set(rest, size - n, 0, oldNext, chunk);
  if (oldNext) A::SetPrevious(oldNext, rest);
  A::SetNext(chunk, rest);
  A::SetSize(chunk, n);
  MEM_POISON(A::PayloadOf(rest), size - n - kHeaderSize);
  InsertFree(rest);
  return rest;
}

void* mem_Heap::Alloc(int size) {
  const int n = ChunkSizeFor(size);
  if (n == 0 || size <= 0) return nullptr;
  mem_Chunk* chunk = nullptr;
  for (int k = BinIndex(n); k < kBinCount; ++k) {
    mem_Chunk* head = m_Bins[k];
    if (head && A::Size(head) >= n) {
      chunk = head;
      break;
    }
  }
  if (!chunk) return nullptr;
  Unlink(chunk);
  Split(chunk, n);
  A::SetInUse(chunk, 1);
  m_AllocatedBytes += A::Size(chunk);
  m_AllocatedChunks += 1;
  m_Allocations += 1;
  A::OpenPayload(chunk, size);
  return A::PayloadOf(chunk);
}

void mem_Heap::Free(void* payload) {
  mem_Chunk* chunk = A::ChunkOf(payload);
  m_AllocatedBytes -= A::Size(chunk);
  m_AllocatedChunks -= 1;
  A::ClosePayload(chunk);
  mem_Chunk* previous = A::Previous(chunk);
  if (previous && !A::InUse(previous)) {
    Unlink(previous);
    mem_Chunk* next = A::Next(chunk);
    A::SetSize(previous, A::Size(previous) + A::Size(chunk));
    A::SetNext(previous, next);
    if (next) A::SetPrevious(next, previous);
    chunk = previous;
  }
  mem_Chunk* next = A::Next(chunk);
  if (next && !A::InUse(next)) {
    Unlink(next);
    mem_Chunk* after = A::Next(next);
    A::SetSize(chunk, A::Size(chunk) + A::Size(next));
    A::SetNext(chunk, after);
    if (after) A::SetPrevious(after, chunk);
  }
  InsertFree(chunk);
}

void* mem_Heap::AllocAligned(int size, int alignment) {
  // Every payload is already 16-byte aligned; a smaller alignment would put headers
  // off the 16-byte grid, so it is served as 16.
  if (alignment < kHeaderSize) alignment = kHeaderSize;
  const long long padded = static_cast<long long>(size) + alignment + 23;
  if (size <= 0 || padded > INT_MAX) return nullptr;
  std::uint8_t* p = static_cast<std::uint8_t*>(Alloc(static_cast<int>(padded)));
  if (!p) return nullptr;
  const std::uintptr_t result =
      (reinterpret_cast<std::uintptr_t>(p) + alignment + 23) & ~std::uintptr_t(alignment - 1);
  mem_Chunk* front = A::ChunkOf(p);
  mem_Chunk* aligned = A::ChunkOf(reinterpret_cast<void*>(result));
  mem_Chunk* oldNext = A::Next(front);
  const std::uint8_t* chunkEnd = reinterpret_cast<std::uint8_t*>(front) + A::Size(front);
  const int alignedSize = static_cast<int>(chunkEnd - reinterpret_cast<std::uint8_t*>(aligned));
  A::Set(aligned, alignedSize, 1, oldNext, front);
  if (oldNext) A::SetPrevious(oldNext, aligned);
  A::SetNext(front, aligned);
  A::SetSize(front, static_cast<int>(reinterpret_cast<std::uint8_t*>(aligned) -
                                     reinterpret_cast<std::uint8_t*>(front)));
  // Alloc counted the whole chunk; releasing the front piece takes its share back.
  m_AllocatedChunks += 1;
  Free(p);
  A::OpenPayload(aligned, size);
  return reinterpret_cast<void*>(result);
}

void* mem_Heap::ResizeInPlace(void* payload, int size) {
  const int n = ChunkSizeFor(size);
  if (n == 0 || size <= 0) return nullptr;
  mem_Chunk* chunk = A::ChunkOf(payload);
  mem_Chunk* next = A::Next(chunk);
  if (!next) return nullptr;
  const int old = A::Size(chunk);
  if (n <= old) {
    if (Split(chunk, n)) m_AllocatedBytes -= old - n;
    A::OpenPayload(chunk, size);
    return payload;
  }
  if (A::InUse(next) || old + A::Size(next) < n) return nullptr;
  Unlink(next);
  mem_Chunk* after = A::Next(next);
  A::SetSize(chunk, old + A::Size(next));
  A::SetNext(chunk, after);
  if (after) A::SetPrevious(after, chunk);
  Split(chunk, n);
  m_AllocatedBytes += A::Size(chunk) - old;
  A::OpenPayload(chunk, size);
  return payload;
}

void* mem_Heap::Resize(void* payload, int size) {
  mem_Chunk* chunk = A::ChunkOf(payload);
  const int oldPayload = A::Size(chunk) - kHeaderSize;
  // The copy below reads the whole old payload; open it before a shrink closes it.
  MEM_UNPOISON(payload, oldPayload);
  if (void* p = ResizeInPlace(payload, size)) return p;
  void* fresh = Alloc(size);
  if (!fresh) return nullptr;
  std::memcpy(fresh, payload, static_cast<std::size_t>(oldPayload < size ? oldPayload : size));
  Free(payload);
  return fresh;
}

void mem_Heap::Init() {
  if (this == &g_globalHeap && host::ConsoleMemoryMapped())
    *reinterpret_cast<std::uint64_t*>(kMachineMark) = kMachineMarkValue;
  Clear();
  m_TotalBytes = 0;
  m_AllocatedBytes = 0;
  m_OsBytes = 0;
  m_OsBlockCount = 0;
  int size = kStartUpBlockSize;
  void* block = OsTake(size);
  while (!block && size > 1024) {
    size -= 1024;
    block = OsTake(size);
  }
  if (!block) {
    m_Initialised = 1;
    OutOfMemory(kStartUpBlockSize);
  }
  MEM_UNPOISON(block, size);
  std::memset(block, kFillByte, static_cast<std::size_t>(size));
  AddBlock(block, size);
  m_OsBlocks[0] = {block, size};
  m_OsBlockCount = 1;
  m_OsBytes = size;
  m_Initialised = 1;
  std::printf("Initialised global heap: %dKb @ %p\n", size / 1024, block);
}

int mem_Heap::Grow(int size) {
  if (m_OsBlockCount >= kMaxOsBlocks) return 0;
  void* block = OsTake(size);
  if (!block) return 0;
  MEM_UNPOISON(block, size);
  std::memset(block, kFillByte, static_cast<std::size_t>(size));
  AddBlock(block, size);
  m_OsBlocks[m_OsBlockCount++] = {block, size};
  m_OsBytes += size;
  return 1;
}

void mem_Heap::ReleaseOsBlocks() {
  for (int i = m_OsBlockCount - 1; i >= 0; --i) {
    MEM_UNPOISON(m_OsBlocks[i].start, m_OsBlocks[i].size);
    OsGive(m_OsBlocks[i].start, m_OsBlocks[i].size);
  }
  m_OsBlockCount = 0;
  m_OsBytes = 0;
  m_TotalBytes = 0;
  m_AllocatedBytes = 0;
  m_Initialised = 0;
  Clear();
}

void mem_Heap::BinStats(int k, int* count, int* bytes, int* largest) const {
  int n = 0, total = 0, big = 0;
  for (mem_Chunk* c = m_Bins[k]; c; c = A::BinNext(c)) {
    const int s = A::Size(c);
    ++n;
    total += s;
    if (s > big) big = s;
  }
  if (count) *count = n;
  if (bytes) *bytes = total;
  if (largest) *largest = big;
}

int mem_Heap::BinSizes(int k, int* sizes, int max) const {
  int n = 0;
  for (mem_Chunk* c = m_Bins[k]; c; c = A::BinNext(c)) {
    if (n < max) sizes[n] = A::Size(c);
    ++n;
  }
  return n;
}

void mem_Heap::DumpStats() const {
  for (int k = 0; k < kBinCount; ++k) {
    int count, bytes;
    BinStats(k, &count, &bytes, nullptr);
    if (count)
      std::printf("%d free chunks under %d bytes, total size %d\n", count, 32 << k, bytes);
    else
      std::printf("No free chunks under %d bytes\n", 32 << k);
  }
  for (int k = 0; k < kBinCount; ++k) {
    const int limit = 32 << k;
    int count = 0, bytes = 0;
    for (int b = 0; b < m_OsBlockCount; ++b) {
      for (mem_Chunk* c = static_cast<mem_Chunk*>(m_OsBlocks[b].start); c; c = A::Next(c)) {
        const int s = A::Size(c);
        if (A::InUse(c) && s >= limit / 2 && s < limit) {
          ++count;
          bytes += s;
        }
      }
    }
    std::printf("%d allocated chunks under %d bytes, total size %d\n", count, limit, bytes);
  }
}

int mem_Heap::Check() const {
  for (int k = 0; k < kBinCount; ++k) {
    mem_Chunk* before = nullptr;
    for (mem_Chunk* c = m_Bins[k]; c; c = A::BinNext(c)) {
      if (A::InUse(c)) {
        std::printf("Allocated block in free list @ %p\n", static_cast<void*>(c));
        return 0;
      }
      if (A::BinPrevious(c) != before) {
        std::printf("Trashed previous pointer in free list @ %p (expected %p, found %p)\n",
                    static_cast<void*>(c), static_cast<void*>(before),
                    static_cast<void*>(A::BinPrevious(c)));
        return 0;
      }
      if (A::BinNext(c) == c) {
        std::printf("Self referencing next pointer in free list @ %p\n", static_cast<void*>(c));
        return 0;
      }
      if (before && A::Size(c) > A::Size(before)) {
        std::printf("Overlapping free chunks @ %p\n", static_cast<void*>(before));
        return 0;
      }
      before = c;
    }
  }
  return 1;
}

void mem_Heap::OutOfMemory(int size) const {
  static char report[3096];
  int used = 0;
  auto add = [&](const char* format, auto... args) {
    if (used >= int(sizeof report) - 1) return;
    const int n = std::snprintf(report + used, sizeof report - std::size_t(used), format, args...);
    if (n > 0) used += n;
    if (used > int(sizeof report) - 1) used = int(sizeof report) - 1;
  };
  report[0] = '\0';
  if (size > 0xA00000)
    add("Attempted to allocate %d bytes!\n\n", size);
  else
    add("Fatally out of memory trying to allocate %d bytes\n", size);
  add("Allocated %dKb from OS in %d blocks\n", m_OsBytes / 1024, m_OsBlockCount);
  add("%d used for small heap\n", kSmallHeapSize);
  int chunks = 0, bytes = 0, largest = 0;
  for (int k = 0; k < kBinCount; ++k) {
    int count, total, big;
    BinStats(k, &count, &total, &big);
    if (!count) continue;
    add("%d free chunks under %d bytes, total size %d\n", count, 32 << k, total);
    chunks += count;
    bytes += total;
    if (big > largest) largest = big;
  }
  add("Total of %d free chunks with %d bytes, largest %d\n", chunks, bytes, largest);
  FatalErrorScreen("%s", report);
}

void* mem_Heap::SmallAlloc(int size) {
  if (!g_smallStart) {
    void* block = g_globalHeap.Alloc(kSmallHeapSize);
    if (!block) return nullptr;
    g_smallHeap.Clear();
    g_smallHeap.m_TotalBytes = 0;
    g_smallHeap.m_AllocatedBytes = 0;
    g_smallHeap.m_OsBytes = 0;
    g_smallHeap.m_OsBlockCount = 0;
    g_smallHeap.AddBlock(block, kSmallHeapSize);
    g_smallHeap.m_Initialised = 1;
    g_smallStart = static_cast<std::uint8_t*>(block);
    g_smallEnd = g_smallStart + kSmallHeapSize;
  }
  return g_smallHeap.Alloc(size);
}

void mem_Heap::SmallFree(void* payload) { g_smallHeap.Free(payload); }

mem_Heap& Mem_GlobalHeap() { return g_globalHeap; }
mem_Heap& Mem_SmallHeap() { return g_smallHeap; }

bool Mem_IsSmallHeapPointer(const void* p) {
  const std::uint8_t* b = static_cast<const std::uint8_t*>(p);
  return g_smallStart && b > g_smallStart && b < g_smallEnd;
}

namespace {

bool HeapOfThisMachine() {
  return g_globalHeap.IsInitialised() && host::ConsoleMemoryMapped() &&
         *reinterpret_cast<const std::uint64_t*>(kMachineMark) == kMachineMarkValue;
}

void ForgetHeap() {
  g_globalHeap = mem_Heap{};
  g_smallHeap = mem_Heap{};
  g_smallStart = g_smallEnd = nullptr;
  g_osTop = kOsRegionStart;
}

// The global heap, initialised over this machine's memory.
void EnsureHeap() {
  if (HeapOfThisMachine()) return;
  ForgetHeap();
  g_globalHeap.Init();
}

}  // namespace

void Mem_StartUp() {
  HeapLock lock;
  ForgetHeap();
  if (host::ConsoleMemoryMapped()) *reinterpret_cast<std::uint64_t*>(kMachineMark) = 0;
}

void* Mem_Alloc(int size) {
  void* p = nullptr;
  {
    HeapLock lock;
    EnsureHeap();
    if (size <= 0) return nullptr;
    if (size < mem_Heap::kSmallLimit) p = mem_Heap::SmallAlloc(size);
    if (!p) p = g_globalHeap.Alloc(size);
  }
  if (!p) g_globalHeap.OutOfMemory(size);
  return p;
}

void Mem_Free(void* p) {
  if (!p) return;
  HeapLock lock;
  // host: a block of an earlier machine of this process went with that machine.
  if (!HeapOfThisMachine()) return;
  if (Mem_IsSmallHeapPointer(p))
    mem_Heap::SmallFree(p);
  else
    g_globalHeap.Free(p);
}

void* Mem_AllocAligned(int size, int alignment) {
  void* p = nullptr;
  {
    HeapLock lock;
    EnsureHeap();
    p = g_globalHeap.AllocAligned(size, alignment);
  }
  // mend: a failed allocation went on to compute the aligned address from null and
  // wrote a header there; running out is fatal here as for every other request.
  if (!p) g_globalHeap.OutOfMemory(size);
  return p;
}

void* Mem_Realloc(void* p, int size) {
  // Outside the contract, made safe: null allocates, and a block of the small-object
  // heap moves to the global heap.
  if (!p) return Mem_Alloc(size);
  HeapLock lock;
  EnsureHeap();
  if (Mem_IsSmallHeapPointer(p)) {
    const int old = A::Size(A::ChunkOf(p)) - mem_Heap::kHeaderSize;
    void* fresh = g_globalHeap.Alloc(size);
    if (!fresh) return nullptr;
    MEM_UNPOISON(p, old);
    std::memcpy(fresh, p, static_cast<std::size_t>(old < size ? old : size));
    mem_Heap::SmallFree(p);
    return fresh;
  }
  if (void* q = g_globalHeap.Resize(p, size)) return q;
  long long grow = 1048576;
  while (grow < size) grow *= 2;
  if (grow <= INT_MAX) g_globalHeap.Grow(static_cast<int>(grow));
  return g_globalHeap.Resize(p, size);
}

void Mem_DumpStats() {
  HeapLock lock;
  g_globalHeap.DumpStats();
}

void Mem_Shutdown() {
  HeapLock lock;
  g_globalHeap.ReleaseOsBlocks();
  g_smallStart = g_smallEnd = nullptr;
}

mem_HostAllocScope::mem_HostAllocScope() { ++t_hostAllocScopes; }
mem_HostAllocScope::~mem_HostAllocScope() { --t_hostAllocScopes; }
bool mem_HostAllocScope::Active() { return t_hostAllocScopes > 0; }
