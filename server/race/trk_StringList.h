// A list of owned strings, in insertion order: the command strings of one track event.
#pragma once

#include <vector>

class trk_StringList {
 public:
  trk_StringList() = default;
  trk_StringList(const trk_StringList&) = delete;
  trk_StringList& operator=(const trk_StringList&) = delete;
  ~trk_StringList() { Free(false); }

  // Empties the list (without freeing: for a list not yet used).
  void Init() { m_Strings.clear(); }
  // Replaces the list by a copy of every string of source.
  void Copy(const trk_StringList& source);
  // Appends a copy of text.
  void Append(const char* text);
  // Frees every string and the array; with deleteSelf the list itself as well (a list
  // made with new).
  void Free(bool deleteSelf);

  int Count() const { return static_cast<int>(m_Strings.size()); }
  const char* At(int i) const { return m_Strings[static_cast<std::size_t>(i)]; }

 private:
  std::vector<char*> m_Strings;
};
