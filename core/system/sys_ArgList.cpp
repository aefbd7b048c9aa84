/*
 * Copies each argument into the program's heap and frees the copies when the list is destroyed.
 */
#include "core/system/sys_ArgList.h"

#include <cstring>

#include "core/memory/mem_Heap.h"

sys_ArgList::sys_ArgList(int argc, char** argv) : m_Count(argc > 0 ? argc : 0) {
  for (int i = 0; i < m_Count; ++i) {
    // The length includes the terminator, so memcpy copies it as well.
    const std::size_t n = std::strlen(argv[i]) + 1;
    char* copy = static_cast<char*>(Mem_Alloc(static_cast<int>(n)));
    std::memcpy(copy, argv[i], n);
    m_Args.push_back(copy);
  }
}

sys_ArgList::~sys_ArgList() {
  for (char* copy : m_Args) Mem_Free(copy);
}
