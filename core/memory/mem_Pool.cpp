/*
 * Carves one heap block into a ring of headed blocks. Init makes one free block plus an in-use
 * sentinel at the block's end. Alloc walks the ring next-fit from the rover and splits a large
 * find, and Free merges the released block with its free neighbours. Each pool links itself into a
 * global list when constructed. Init must come before Alloc; after Release or Forget the rover is
 * null, so Alloc returns null.
 */
#include "core/memory/mem_Pool.h"

#include "core/memory/mem_Heap.h"

namespace {

mem_Pool* g_firstPool = nullptr;

mem_PoolBlock* At(host::ee_addr a) {
  return reinterpret_cast<mem_PoolBlock*>(static_cast<std::uintptr_t>(a));
}
host::ee_addr Addr(const mem_PoolBlock* b) {
  return static_cast<host::ee_addr>(reinterpret_cast<std::uintptr_t>(b));
}
mem_PoolBlock* Offset(mem_PoolBlock* b, int bytes) {
  return reinterpret_cast<mem_PoolBlock*>(reinterpret_cast<std::uint8_t*>(b) + bytes);
}

}  // namespace

mem_Pool::mem_Pool(const char* name) : m_Name(name), m_NextPool(g_firstPool) { g_firstPool = this; }

mem_Pool* mem_Pool::FirstPool() { return g_firstPool; }

void mem_Pool::Init(int size) {
  m_Size = size;
  m_Block = Mem_Alloc(size);
  mem_PoolBlock* block = static_cast<mem_PoolBlock*>(m_Block);
  m_Sentinel = Offset(block, size - kHeaderSize);
  *m_Sentinel = {0, 1, 0, Addr(block), Addr(block)};
  *block = {size - kHeaderSize, 0, kTag, Addr(m_Sentinel), Addr(m_Sentinel)};
  m_Rover = block;
  m_AllocCount = 0;
  m_ReleaseCount = 0;
  m_BlockCount = 1;
  m_FreeBytes = size - kHeaderSize;
}

void* mem_Pool::Alloc(int n) {
  if (!m_Rover || n < 0) return nullptr;
  // Adds the 20-byte header and rounds up to a multiple of 8: n of 10 gives (10 + 27) & ~7 = 32.
  const int c = (n + 27) & ~7;
  mem_PoolBlock* b = m_Rover;
  mem_PoolBlock* found = nullptr;
  do {
    if (!b->inUse && b->size >= c) {
      found = b;
      break;
    }
    b = At(b->next);
  } while (b != m_Rover);
  if (!found) return nullptr;
  // Splits only when more than 64 bytes would remain; otherwise the whole block is handed out, so
  // its size can exceed c.
  if (found->size - c > kSplitSlack) {
    mem_PoolBlock* rest = Offset(found, c);
    *rest = {found->size - c, 0, kTag, found->next, Addr(found)};
    At(found->next)->previous = Addr(rest);
    found->next = Addr(rest);
    found->size = c;
    ++m_BlockCount;
  }
  found->inUse = 1;
  found->tag = kTag;
  // The next search starts after this block.
  m_Rover = At(found->next);
  m_FreeBytes -= found->size;
  ++m_AllocCount;
  return reinterpret_cast<std::uint8_t*>(found) + kHeaderSize;
}

void mem_Pool::Free(void* payload) {
  mem_PoolBlock* b = reinterpret_cast<mem_PoolBlock*>(static_cast<std::uint8_t*>(payload) - kHeaderSize);
  if (!b->inUse) return;
  b->inUse = 0;
  m_FreeBytes += b->size;
  // Absorbs the block after `into` (which must be free) into it.
  auto absorbNext = [this](mem_PoolBlock* into) {
    mem_PoolBlock* gone = At(into->next);
    into->size += gone->size;
    into->next = gone->next;
    At(gone->next)->previous = Addr(into);
    if (m_Rover == gone) m_Rover = into;
    --m_BlockCount;
  };
  // The sentinel counts as in use, so neither merge ever crosses the end of the pool's block.
  mem_PoolBlock* previous = At(b->previous);
  if (!previous->inUse) {
    absorbNext(previous);
    b = previous;
  }
  if (!At(b->next)->inUse) absorbNext(b);
  ++m_ReleaseCount;
}

void mem_Pool::Release() {
  if (m_Block) Mem_Free(m_Block);
  m_Block = nullptr;
  m_Sentinel = nullptr;
  m_Rover = nullptr;
}

void mem_Pool::Forget() {
  m_Size = 0;
  m_Block = nullptr;
  m_Sentinel = nullptr;
  m_Rover = nullptr;
  m_AllocCount = 0;
  m_ReleaseCount = 0;
  m_BlockCount = 0;
  m_FreeBytes = 0;
}
