// Large buffers of the GS model mapped whole from the system, with their pages present.
#pragma once

#include <cstddef>

namespace host::gs::detail {

// `bytes` of zeroed memory, page-aligned, every page present and writable: nothing of it
// is faulted in while it is first written (a trap each, dear on a virtual machine).
// `keepFromChildren`: a child process made by fork() does not get it (MADV_DONTFORK),
// so the process's own pages are not shared with the child and then faulted in again at
// their next write; only for memory a child never touches. Throws std::bad_alloc when
// the memory cannot be mapped.
void* MapPresent(std::size_t bytes, bool keepFromChildren = false);
void Unmap(void* p, std::size_t bytes) noexcept;

}  // namespace host::gs::detail
