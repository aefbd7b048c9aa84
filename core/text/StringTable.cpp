/*
 * Owns a list of heap-copied strings. Append copies them, AddUnique searches without regard to
 * case before appending, and LoadFile splits a loaded file into lines.
 */
#include "core/text/StringTable.h"

#include <cstring>
#include <strings.h>

#include "core/files/fs_FileSystem.h"
#include "core/memory/mem_Heap.h"

StringTable::StringTable() { m_Entries.reserve(64); }

StringTable::~StringTable() { Clear(); }

int StringTable::Append(const char* s, int n) {
  char* copy = static_cast<char*>(Mem_Alloc(n + 1));
  // When the allocation fails nothing is appended and -1 is returned; AddUnique and
  // AddUniqueJoined pass it on.
  if (copy == nullptr) return -1;
  std::memcpy(copy, s, static_cast<std::size_t>(n));
  copy[n] = '\0';
  m_Entries.push_back(copy);
  return Count() - 1;
}

int StringTable::AddUnique(const char* s) {
  // A linear search where the first match wins, so adding n distinct names costs about n²/2
  // comparisons.
  for (int i = 0; i < Count(); ++i) {
    if (strcasecmp(m_Entries[static_cast<std::size_t>(i)], s) == 0) return i;
  }
  return Append(s, static_cast<int>(std::strlen(s)));
}

int StringTable::AddUniqueJoined(const char* a, const char* b) {
  // mend: a and b were joined in 400 characters without a length check; they are now
  // joined in a block of their own size.
  const std::size_t lengthA = std::strlen(a);
  const std::size_t lengthB = std::strlen(b);
  char* joined = static_cast<char*>(Mem_Alloc(static_cast<int>(lengthA + lengthB + 1)));
  if (joined == nullptr) return -1;
  std::memcpy(joined, a, lengthA);
  // Copies b with its terminator, so the joined block ends in 0.
  std::memcpy(joined + lengthA, b, lengthB + 1);
  const int index = AddUnique(joined);
  // AddUnique keeps its own copy, so the temporary block is freed whether a match was found or
  // not.
  Mem_Free(joined);
  return index;
}

const char* StringTable::Get(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return m_Entries[static_cast<std::size_t>(i)];
}

void StringTable::Clear() {
  for (char* s : m_Entries) Mem_Free(s);
  m_Entries.clear();
}

void StringTable::LoadFile(const char* name) {
  int size = 0;
  char* text = static_cast<char*>(fs_FileSystem::Get().Load(name, &size));
  if (text == nullptr) return;
  int start = 0;
  // i runs up to size so that a last line with no newline still ends a piece; text[i] is not read
  // then. For example, "ab\r\ncd" (size 6) gives "ab" at the CR and "cd" at the end, and the empty
  // piece between CR and LF is dropped.
  for (int i = 0; i <= size; ++i) {
    if (i == size || text[i] == '\0' || text[i] == '\n' || text[i] == '\r') {
      // Pieces shorter than 2 characters, such as a single letter, are not added.
      if (i - start >= 2) Append(text + start, i - start);
      start = i + 1;
    }
  }
  Mem_Free(text);
}
