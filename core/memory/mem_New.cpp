// The global allocation and release operators of every program that links the core.
//
// host: on the console every allocation of the program came from mem_Heap. Here the
// game shares its process with the host layer (kernels, device models, the window and
// sound plumbing), the test framework and the sound module of the I/O processor, whose
// allocations must not eat the game's console memory. So operator new asks who is
// calling (platform/machine/EeGameCode.h): the main processor's game code, its threads
// and interrupt handlers, is served by mem_Heap; every other caller, the host layer's
// calls made from game code included, by the host's allocator. operator delete
// chooses by the address alone: a block inside console memory goes back to mem_Heap,
// any other to the host.
#include <cstdlib>
#include <new>

#include "core/memory/mem_Heap.h"
#include "platform/machine/EeGameCode.h"
#include "platform/mem/ConsoleMemory.h"

// Named by the core's link options, so that this file is always linked: the operators
// below must win over the C++ library's and the sanitizer runtime's, which are defined
// before the core's archive is searched.
extern "C" const int vantra_mem_New = 1;

namespace {

bool ServedByHeap() { return host::InEeGameCode() && !mem_HostAllocScope::Active(); }

int HeapRequest(std::size_t size) {
  // mend: operator new of 0 bytes must give a distinct block, where Mem_Alloc gives
  // null for 0; it asks for 1 byte. A request beyond what an int can count cannot be
  // served and is reported as running out.
  if (size == 0) return 1;
  if (size > 0x7FFFFFF0u) Mem_GlobalHeap().OutOfMemory(0x7FFFFFFF);
  return static_cast<int>(size);
}

void* HostAlloc(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void* HostAllocAligned(std::size_t size, std::size_t alignment) {
  void* p = nullptr;
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  if (posix_memalign(&p, alignment, size ? size : 1) != 0) throw std::bad_alloc();
  return p;
}

void* Allocate(std::size_t size) {
  if (ServedByHeap()) return Mem_Alloc(HeapRequest(size));
  return HostAlloc(size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  const std::size_t a = static_cast<std::size_t>(alignment);
  if (ServedByHeap()) return Mem_AllocAligned(HeapRequest(size), static_cast<int>(a));
  return HostAllocAligned(size, a);
}

void Release(void* p) {
  if (!p) return;
  if (host::IsConsoleMemory(p, 1))
    Mem_Free(p);
  else
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, alignment);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
