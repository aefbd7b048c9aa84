#include "tools/strings/StringTableWriter.h"

#include <set>
#include <stdexcept>

namespace strings {

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> StringTableBytes(const std::vector<std::u16string>& texts, int format) {
  if (format != 1 && format != 2) {
    throw std::invalid_argument("string table format must be 1 or 2, not " + std::to_string(format));
  }
  std::vector<std::uint8_t> pool;
  std::vector<std::uint32_t> offsets;
  const std::uint32_t poolStart = 8 + 4 * static_cast<std::uint32_t>(texts.size() + 1);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    offsets.push_back(poolStart + static_cast<std::uint32_t>(pool.size()));
    for (char16_t c : texts[i]) {
      if (format == 1) {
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
    if (format == 2) {
      pool.push_back(0);
      pool.push_back(0);
    }
  }
  offsets.push_back(poolStart + static_cast<std::uint32_t>(pool.size()));

  std::vector<std::uint8_t> out;
  PutU32(out, static_cast<std::uint32_t>(format));
  PutU32(out, static_cast<std::uint32_t>(texts.size()));
  for (std::uint32_t o : offsets) PutU32(out, o);
  out.insert(out.end(), pool.begin(), pool.end());
  return out;
}

const std::vector<int>& TextIds() {
  static const std::vector<int> ids = {
#include "TextIds.inc"
  };
  return ids;
}

std::vector<std::u16string> DemoTexts() {
  std::vector<std::u16string> texts;
  const int last = TextIds().empty() ? -1 : TextIds().back();
  // The captions' localised formats take one integer.
  const auto isFormat = [](int id) { return id == 146 || id == 147 || id == 148 || id == 150; };
  for (int id = 0; id <= last; ++id) {
    // Built by appending (see ConsoleScript::Text: GCC 12's false out-of-range size).
    std::string text = std::to_string(id);
    text.insert(text.begin(), '[');
    text.append(isFormat(id) ? "] %d" : "]");
    texts.emplace_back(text.begin(), text.end());
  }
  return texts;
}

const std::vector<Language>& EuropeanLanguages() {
  // Indices as the game selects them: English, French, German, Italian, Spanish,
  // Finnish, and American English for the American region.
  static const std::vector<Language> languages = {
      {"Resource\\English.str", 1}, {"Resource\\French.str", 1},  {"Resource\\German.str", 1},
      {"Resource\\Italian.str", 1}, {"Resource\\Spanish.str", 1}, {"Resource\\Finnish.str", 1},
      {"Resource\\American.str", 1},
  };
  return languages;
}

const std::vector<Language>& JapaneseLanguages() {
  static const std::vector<Language> languages = {
      {"Resource\\English.str", 1},
      {"Resource\\Japanese.str", 2},
  };
  return languages;
}

void AddLanguageFiles(iso::Tree& tree) {
  const std::vector<std::u16string> texts = DemoTexts();
  std::set<std::string> written;
  const auto addList = [&](const char* listName, const std::vector<Language>& languages) {
    std::string list;
    for (const Language& l : languages) {
      list += std::string(l.file) + "\r\n";
      if (written.insert(l.file).second) tree.AddFile(l.file, StringTableBytes(texts, l.format));
    }
    tree.AddFile(listName, std::string_view(list));
  };
  addList("Resource\\Languages.txt", EuropeanLanguages());
  addList("Resource\\LanguageJ.txt", JapaneseLanguages());
}

}  // namespace strings
