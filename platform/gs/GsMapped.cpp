#include "platform/gs/GsMapped.h"

#include <sys/mman.h>

#include <new>

namespace host::gs::detail {

void* MapPresent(std::size_t bytes, bool keepFromChildren) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  // Advice that is refused only costs the traps it saves.
  if (keepFromChildren) (void)madvise(p, bytes, MADV_DONTFORK);
  return p;
}

void Unmap(void* p, std::size_t bytes) noexcept {
  if (p) munmap(p, bytes);
}

}  // namespace host::gs::detail
