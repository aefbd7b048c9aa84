// A named fixed-size pool with its own next-fit allocator. The console keeps its
// command lines, bindings and aliases in pools, so that their churn never fragments
// the heap. A pool takes one block from the heap at Init and never grows; a request it
// cannot serve returns null and its owner handles that.
//
// Blocks carry a five-word header {size, in use, tag, next, previous} and form a ring
// in address order, closed by a sentinel block that counts as in use. Free blocks
// never touch: a release merges with free neighbours at once.
#pragma once

#include <cstdint>

#include "platform/mem/ConsoleMemory.h"

struct mem_PoolBlock {
  std::int32_t size;  // the whole block in bytes, header included
  std::int32_t inUse;
  std::uint32_t tag;  // kTag in every header the pool writes
  host::ee_addr next;
  host::ee_addr previous;
};
static_assert(sizeof(mem_PoolBlock) == 20, "a pool block header is five words");

class mem_Pool {
 public:
  static constexpr std::uint32_t kTag = 0x1D4A11;
  static constexpr int kHeaderSize = 20;
  static constexpr int kSplitSlack = 64;

  // Links the pool at the head of the list of pools; it has no block until Init.
  explicit mem_Pool(const char* name);
  ~mem_Pool() = default;
  mem_Pool(const mem_Pool&) = delete;
  mem_Pool& operator=(const mem_Pool&) = delete;

  // Takes size bytes from the heap: all but the last 20 bytes become one free block.
  void Init(int size);
  // A payload of at least n bytes, or null when no free block is large enough.
  void* Alloc(int n);
  // Releases a payload; a block that is not in use is left alone.
  void Free(void* payload);
  // Gives the block back to the heap (the pool stays in the list).
  void Release();
  // host: drops the block without giving it back, for a pool whose block lay in the
  // previous machine's console memory; the pool is as before its first Init.
  void Forget();

  const char* Name() const { return m_Name; }
  int Size() const { return m_Size; }
  int AllocCount() const { return m_AllocCount; }
  int ReleaseCount() const { return m_ReleaseCount; }
  int BlockCount() const { return m_BlockCount; }
  int FreeBytes() const { return m_FreeBytes; }
  mem_Pool* NextPool() const { return m_NextPool; }
  static mem_Pool* FirstPool();

 private:
  const char* m_Name;
  int m_Size = 0;
  void* m_Block = nullptr;
  // host: the console kept the sentinel inside the pool object; here the ring's links
  // are 32-bit console addresses, so the sentinel lives in the 20 bytes at the end of
  // the pool's block, which the pool never hands out.
  mem_PoolBlock* m_Sentinel = nullptr;
  mem_PoolBlock* m_Rover = nullptr;
  int m_AllocCount = 0;
  int m_ReleaseCount = 0;
  int m_BlockCount = 0;
  int m_FreeBytes = 0;
  mem_Pool* m_NextPool = nullptr;
};
