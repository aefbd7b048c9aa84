#include "core/text/loc_StringTable.h"

#include <cstring>

#include "core/text/loc_StringFile.h"
#include "core/system/Region.h"

namespace {

loc_StringTable* s_pStrings = nullptr;

}  // namespace

loc_StringTable* loc_StringTable::Get() {
  if (s_pStrings == nullptr) s_pStrings = new loc_StringTable;
  return s_pStrings;
}

void loc_StringTable::Destroy() {
  delete s_pStrings;
  s_pStrings = nullptr;
}

void loc_StringTable::StartUp() { s_pStrings = nullptr; }

loc_StringTable::loc_StringTable() {
  m_Language = g_Region == 2 ? 1 : g_Region == 1 ? 6 : 0;
}

loc_StringTable::~loc_StringTable() { delete m_pFile; }

void loc_StringTable::SetLanguage(int index) {
  if (g_Region == 2) index = 1;
  if (index == m_Language) return;
  delete m_pFile;
  m_pFile = nullptr;
  m_Language = index;
  File();
}

loc_StringFile* loc_StringTable::File() {
  if (m_pFile == nullptr) {
    m_pFile = new loc_StringFile;
    // mend: a language the list does not name loaded a file named by a null pointer.
    // It now gives an empty table.
    if (const char* name = StringTable::Get(m_Language)) m_pFile->Load(name);
  }
  return m_pFile;
}

const wchar16* loc_StringTable::GetString(int id) { return File()->Get(id); }

const wchar16* loc_StringTable::GetStringUpper(int id) {
  static wchar16 s_Upper[kUpperSize];
  // mend: the string was copied into the 512-character buffer without a length check;
  // a longer string is now cut to fit.
  const wchar16* s = GetString(id);
  int n = 0;
  for (; n < kUpperSize - 1 && s[n] != 0; ++n) {
    const wchar16 c = s[n];
    s_Upper[n] = c >= u'a' && c <= u'z' ? static_cast<wchar16>(c - (u'a' - u'A')) : c;
  }
  s_Upper[n] = 0;
  return s_Upper;
}

int loc_StringTable::Length(int id) { return File()->Length(id); }

void loc_StringTable::CopyString(int id, wchar16* dst) {
  std::memcpy(dst, GetString(id), static_cast<std::size_t>(Length(id)) * sizeof(wchar16));
}
