// The string tables: all text the game displays, by text id, in the current language.
//
// The entries of this table are the language files in list order (loaded from
// "Resource\Languages.txt", or "Resource\LanguageJ.txt" in the Japanese region); the
// index of a file is its language. The current language's file is loaded by the first
// text request and replaced when another language is selected. Main thread only.
#pragma once

#include "core/text/StringTable.h"
#include "core/text/str_WString.h"

class loc_StringFile;

class loc_StringTable : public StringTable {
 public:
  static constexpr int kUpperSize = 512;

  // The singleton, built on first use with an empty list and the region's default
  // language (1 in Japan, 6 in America, 0 otherwise).
  static loc_StringTable* Get();
  // Frees the loaded file and the list (program exit).
  static void Destroy();
  // host: forgets the previous machine's table and its loaded file (they lay in that
  // machine's console memory: dropped, not freed). On the core's start-up list.
  static void StartUp();

  // Selects a language (always 1 in Japan) and loads its file, unless it is current.
  void SetLanguage(int index);
  int Language() const { return m_Language; }

  // String id of the current language, terminated; an empty string for an id the
  // table does not hold.
  const wchar16* GetString(int id);
  // The string with a to z turned upper case, in a static buffer of 512 characters
  // (longer strings are cut).
  const wchar16* GetStringUpper(int id);
  // Characters of string id, without the terminator.
  int Length(int id);
  // Copies the characters of string id into dst, without a terminator.
  void CopyString(int id, wchar16* dst);

 private:
  loc_StringTable();
  ~loc_StringTable() override;
  loc_StringFile* File();

  loc_StringFile* m_pFile = nullptr;
  int m_Language = 0;
};
