/*
 * Each string is copied into its own new[] array that the list owns and frees.
 */
#include "server/race/trk_StringList.h"

#include <cstring>

void trk_StringList::Copy(const trk_StringList& source) {
  // Without this early return, Free would delete the source's strings before they were copied.
  if (&source == this) return;
  Free(false);
  for (const char* s : source.m_Strings) Append(s);
}

void trk_StringList::Append(const char* text) {
  const std::size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  m_Strings.push_back(copy);
}

void trk_StringList::Free(bool deleteSelf) {
  for (char* s : m_Strings) delete[] s;
  std::vector<char*>().swap(m_Strings);
  // deleteSelf is only for lists made with new; the object must not be touched afterwards.
  if (deleteSelf) delete this;
}
