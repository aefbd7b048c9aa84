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
// (English and Japanese), and the tables they name. Their texts come from texts.tsv
// beside this file: one line per text id with where the game shows it and its text in
// each language, so that a reader can check one against the other.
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

// The columns of texts.tsv: English, American English, French, German, Italian,
// Spanish, Finnish, Japanese.
inline constexpr int kLanguageCount = 8;
const std::vector<std::string>& LanguageCodes();  // "en", "us", "fr", "de", "it", "es", "fi", "ja"

// One line of texts.tsv: the id, where the game shows it, and its text by language
// (LanguageCodes() order; the American text is the English one where its cell is empty).
struct TextEntry {
  int id = 0;
  std::string where;
  std::u16string text[kLanguageCount];
};
// The lines of texts.tsv, ascending by id. Throws std::runtime_error for a malformed
// line (a wrong column count, an id out of order, a text that is not UTF-8 of the
// 16-bit range, an empty text).
const std::vector<TextEntry>& TextTable();
// Parses a table in texts.tsv's form (lines starting with '#' are comments).
std::vector<TextEntry> ParseTextTable(const std::string& tsv);

// The text of an id in a language ("en", "us", ...); empty when the table has no such
// id. Throws std::invalid_argument for an unknown language.
std::u16string Text(int id, const std::string& language);
// The same, as UTF-8 (for comparisons in tests and messages).
std::string TextUtf8(int id, const std::string& language);

// A language's table: the text of every id from 0 to the largest in TextIds(), empty
// where the table has no text.
std::vector<std::u16string> LanguageTexts(const std::string& language);

// One language of the demo disc: its table's disc name, character format and column.
struct Language {
  const char* file;
  int format;
  const char* code;
};
// The languages of "Resource\Languages.txt", by language index.
const std::vector<Language>& EuropeanLanguages();
// The languages of "Resource\LanguageJ.txt", by language index.
const std::vector<Language>& JapaneseLanguages();

// Adds both language lists and every table they name.
void AddLanguageFiles(iso::Tree& tree);

}  // namespace strings
