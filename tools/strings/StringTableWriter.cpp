/*
 * Builds the game's per-language string tables from the compiled-in texts.tsv. ParseTextTable
 * splits it into TextEntry rows, checking the column count, ascending ids, UTF-8 and empty cells,
 * and TextTable parses it once on first use. Text and LanguageTexts pick a column by language
 * code, StringTableBytes lays a list of strings out as the offset-table file, and AddLanguageFiles
 * writes both list files and each named table once. A malformed texts.tsv therefore surfaces as an
 * exception from the first call that needs TextTable.
 */
#include "tools/strings/StringTableWriter.h"

#include <set>
#include <stdexcept>

namespace strings {

namespace {

// Writes the word little-endian, low byte first.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// UTF-8 to 16-bit characters; only the 16-bit range (what the tables hold).
bool Utf8To16(const std::string& in, std::u16string* out) {
  out->clear();
  // Only 1- to 3-byte sequences are accepted. A 4-byte lead (0xF0 and above) or a stray
  // continuation byte (0x80-0xBF) falls into the final branch and fails.
  for (std::size_t i = 0; i < in.size();) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    int extra = 0;
    char32_t v = 0;
    if (c < 0x80) {
      v = c;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      v = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      v = c & 0x0F;
    } else {
      return false;
    }
    // The continuation bytes i+1..i+extra must all lie inside the string; a lone "\xC3" at the end
    // (i = 0, extra = 1, size 1) fails here.
    if (i + static_cast<std::size_t>(extra) >= in.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char d = static_cast<unsigned char>(in[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      v = (v << 6) | (d & 0x3F);
    }
    // This rejects overlong forms, such as C0 80 for 0, and surrogate values, which would not be
    // characters on their own in a 16-bit string.
    if ((extra == 1 && v < 0x80) || (extra == 2 && v < 0x800) || (v >= 0xD800 && v <= 0xDFFF)) return false;
    out->push_back(static_cast<char16_t>(v));
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

// Encodes each unit as 1, 2 or 3 bytes by range; for example, 0xE9 becomes C3 A9.
std::string Utf16To8(const std::u16string& in) {
  std::string out;
  for (char16_t c : in) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The position in LanguageCodes is also the TextEntry::text column, so "us" gives 1; an unknown
// code throws.
int LanguageColumn(const std::string& language) {
  const std::vector<std::string>& codes = LanguageCodes();
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == language) return static_cast<int>(i);
  throw std::invalid_argument("no texts for language \"" + language + "\"");
}

}  // namespace

std::vector<std::uint8_t> StringTableBytes(const std::vector<std::u16string>& texts, int format) {
  if (format != 1 && format != 2) {
    throw std::invalid_argument("string table format must be 1 or 2, not " + std::to_string(format));
  }
  std::vector<std::uint8_t> pool;
  std::vector<std::uint32_t> offsets;
  // The pool starts after 8 header bytes and N + 1 offsets; for 3 texts that is 8 + 16 = 24.
  const std::uint32_t poolStart = 8 + 4 * static_cast<std::uint32_t>(texts.size() + 1);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Offsets are absolute file positions of each string's first byte.
    offsets.push_back(poolStart + static_cast<std::uint32_t>(pool.size()));
    for (char16_t c : texts[i]) {
      if (format == 1) {
        // Format 1 keeps only the low byte, so any unit above 0xFF is refused rather than
        // truncated.
        if (c > 0xFF) {
          throw std::invalid_argument("string " + std::to_string(i) +
                                      " has a character that 8-bit tables cannot hold");
        }
        pool.push_back(static_cast<std::uint8_t>(c));
      } else {
        pool.push_back(static_cast<std::uint8_t>(c));
        pool.push_back(static_cast<std::uint8_t>(c >> 8));
      }
    }
    // Only format 2 gets a terminator. A format 1 string ends where the next offset begins, and an
    // empty one gives two equal offsets.
    if (format == 2) {
      pool.push_back(0);
      pool.push_back(0);
    }
  }
  // The closing offset is the pool's end and the file's size. For {"Hi"} in format 2, the offsets
  // are 16 and 22: two 2-byte characters plus the 2-byte terminator.
  offsets.push_back(poolStart + static_cast<std::uint32_t>(pool.size()));

  std::vector<std::uint8_t> out;
  PutU32(out, static_cast<std::uint32_t>(format));
  PutU32(out, static_cast<std::uint32_t>(texts.size()));
  for (std::uint32_t o : offsets) PutU32(out, o);
  out.insert(out.end(), pool.begin(), pool.end());
  return out;
}

const std::vector<int>& TextIds() {
  // Built once, on first call, from the included id list.
  static const std::vector<int> ids = {
#include "TextIds.inc"
  };
  return ids;
}

const std::vector<std::string>& LanguageCodes() {
  static const std::vector<std::string> codes = {"en", "us", "fr", "de", "it", "es", "fi", "ja"};
  return codes;
}

std::vector<TextEntry> ParseTextTable(const std::string& tsv) {
  std::vector<TextEntry> table;
  std::size_t start = 0;
  int lineNumber = 0;
  // A final line without '\n' is still read, and a trailing '\n' adds no empty line because start
  // then equals size. lineNumber also counts blank and comment lines, so messages name the file's
  // own line.
  while (start < tsv.size()) {
    std::size_t end = tsv.find('\n', start);
    if (end == std::string::npos) end = tsv.size();
    std::string line = tsv.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // This accepts CRLF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string at = "texts line " + std::to_string(lineNumber) + ": ";
    std::vector<std::string> cells;
    // Every tab splits, and empty cells are kept: "a\t\tb" gives three cells, and a trailing tab
    // gives an empty last cell.
    for (std::size_t from = 0;;) {
      const std::size_t tab = line.find('\t', from);
      cells.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    // The expected ten columns are the id, where the text is shown, and eight texts.
    if (cells.size() != 2 + kLanguageCount) {
      throw std::runtime_error(at + std::to_string(cells.size()) + " columns, not " +
                               std::to_string(2 + kLanguageCount));
    }
    TextEntry e;
    std::size_t used = 0;
    try {
      // stoi's invalid_argument and out_of_range both reset used, so every failure takes the same
      // "no text id" path. The check below also rejects trailing characters such as "12a" and
      // negative ids.
      e.id = std::stoi(cells[0], &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used == 0 || used != cells[0].size() || e.id < 0) throw std::runtime_error(at + "no text id");
    // Ids must be strictly ascending, which also rejects duplicates.
    if (!table.empty() && e.id <= table.back().id) throw std::runtime_error(at + "text ids must ascend");
    e.where = cells[1];
    for (int l = 0; l < kLanguageCount; ++l) {
      if (!Utf8To16(cells[2 + l], &e.text[l])) {
        throw std::runtime_error(at + "the " + LanguageCodes()[l] + " text is not UTF-8 of 16-bit characters");
      }
    }
    if (e.text[1].empty()) e.text[1] = e.text[0];  // American English differs only where spelt out
    // This runs after the American copy, so an empty "us" cell passes. If "en" is also empty, both
    // columns are empty, and the "en" check fails first.
    for (int l = 0; l < kLanguageCount; ++l) {
      if (e.text[l].empty()) throw std::runtime_error(at + "the " + LanguageCodes()[l] + " text is empty");
    }
    table.push_back(std::move(e));
  }
  return table;
}

const std::vector<TextEntry>& TextTable() {
  // If parsing throws, the static stays uninitialised and the next call parses again.
  static const std::vector<TextEntry> table = ParseTextTable(
#include "Texts.inc"
  );
  return table;
}

// The language is resolved first, so an unknown code throws even for an id the table lacks; the id
// is then found by linear search.
std::u16string Text(int id, const std::string& language) {
  const int column = LanguageColumn(language);
  for (const TextEntry& e : TextTable())
    if (e.id == id) return e.text[column];
  return {};
}

std::string TextUtf8(int id, const std::string& language) { return Utf16To8(Text(id, language)); }

std::vector<std::u16string> LanguageTexts(const std::string& language) {
  const int column = LanguageColumn(language);
  // TextIds is ascending, so back() is the largest id. With no ids, last is -1 and the result is
  // empty.
  const int last = TextIds().empty() ? -1 : TextIds().back();
  std::vector<std::u16string> texts(static_cast<std::size_t>(last + 1));
  for (const TextEntry& e : TextTable())
    if (e.id <= last) texts[static_cast<std::size_t>(e.id)] = e.text[column];
  return texts;
}

const std::vector<Language>& EuropeanLanguages() {
  // Indices as the game selects them: English, French, German, Italian, Spanish,
  // Finnish, and American English for the American region.
  static const std::vector<Language> languages = {
      {"Resource\\English.str", 1, "en"}, {"Resource\\French.str", 1, "fr"},  {"Resource\\German.str", 1, "de"},
      {"Resource\\Italian.str", 1, "it"}, {"Resource\\Spanish.str", 1, "es"}, {"Resource\\Finnish.str", 1, "fi"},
      {"Resource\\American.str", 1, "us"},
  };
  return languages;
}

const std::vector<Language>& JapaneseLanguages() {
  // Japanese needs 16-bit characters (format 2), and English keeps format 1.
  static const std::vector<Language> languages = {
      {"Resource\\English.str", 1, "en"},
      {"Resource\\Japanese.str", 2, "ja"},
  };
  return languages;
}

void AddLanguageFiles(iso::Tree& tree) {
  std::set<std::string> written;
  // Each list file is the table names in list order, each ending in CRLF. The shared set makes
  // "Resource\\English.str", which both lists name, be added only once.
  const auto addList = [&](const char* listName, const std::vector<Language>& languages) {
    std::string list;
    for (const Language& l : languages) {
      list += std::string(l.file) + "\r\n";
      if (written.insert(l.file).second) tree.AddFile(l.file, StringTableBytes(LanguageTexts(l.code), l.format));
    }
    tree.AddFile(listName, std::string_view(list));
  };
  addList("Resource\\Languages.txt", EuropeanLanguages());
  addList("Resource\\LanguageJ.txt", JapaneseLanguages());
}

}  // namespace strings
