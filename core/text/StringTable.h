// A small vector of heap strings, each owned by the table: the list of language files,
// and a way to collect names without duplicates.
#pragma once

#include <vector>

class StringTable {
 public:
  StringTable();
  virtual ~StringTable();
  StringTable(const StringTable&) = delete;
  StringTable& operator=(const StringTable&) = delete;

  // The index of an entry equal to s without regard to case, or of a new copy of s
  // appended at the end.
  int AddUnique(const char* s);
  // The same for a followed by b.
  int AddUniqueJoined(const char* a, const char* b);
  // Entry i, or null when i is negative or not below the count.
  const char* Get(int i) const;
  int Count() const { return static_cast<int>(m_Entries.size()); }
  // Frees every entry.
  void Clear();
  // Appends each line of a text file loaded whole through the file system: the file is
  // cut at every 0 byte, LF and CR, and each piece of at least 2 characters is
  // appended (no uniqueness test). A missing or empty file adds nothing.
  void LoadFile(const char* name);

 protected:
  // Appends a heap copy of the n characters at s; returns its index.
  int Append(const char* s, int n);

  std::vector<char*> m_Entries;
};
