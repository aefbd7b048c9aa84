// Writes string tables, the files the game's loc_StringFile reads: all displayed text
// by text id, one file per language (little-endian):
//   u32 format (1 = 8-bit characters, 2 = 16-bit characters), u32 N,
//   u32 offset[N + 1] (string i is pool bytes offset[i] .. offset[i + 1]; offset[0] is
//   the pool's first byte, here its position in the file), the pool.
// Format 1 stores each string's bytes without a terminator; format 2 stores 16-bit
// characters, each string followed by a 0 character that its offsets include.
//
// Also the demo disc's language files: the lists "Resource\Languages.txt" (seven
// tables, in the order the game numbers its languages) and "Resource\LanguageJ.txt"
// (English and Japanese), and the tables they name, each holding the text "[id]" for
// every id up to the largest one the game uses, so a screen showing the wrong text is
// seen at a glance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/iso/IsoTree.h"

namespace strings {

// The bytes of a table holding texts[i] as string i. Throws std::invalid_argument for
// a format other than 1 and 2, and for format 1 with a character above 255.
std::vector<std::uint8_t> StringTableBytes(const std::vector<std::u16string>& texts, int format);

// The text ids the game uses, ascending.
const std::vector<int>& TextIds();

// The demo tables' texts: "[id]" for every id from 0 to the largest in TextIds().
std::vector<std::u16string> DemoTexts();

// One language of the demo disc: its table's disc name and character format.
struct Language {
  const char* file;
  int format;
};
// The languages of "Resource\Languages.txt", by language index.
const std::vector<Language>& EuropeanLanguages();
// The languages of "Resource\LanguageJ.txt", by language index.
const std::vector<Language>& JapaneseLanguages();

// Adds both language lists and every table they name.
void AddLanguageFiles(iso::Tree& tree);

}  // namespace strings
