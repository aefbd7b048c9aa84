// The demo disc's texts: every id in every language, with exactly the conversions the
// game formats them with.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/strings/StringTableWriter.h"

namespace {

// The printf conversions of a text, in order ("%%" is none).
std::vector<std::string> Conversions(const std::u16string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'%') continue;
    std::string conversion = "%";
    std::size_t j = i + 1;
    while (j < text.size() && std::u16string(u"-+ #0123456789.lhz").find(text[j]) != std::u16string::npos)
      conversion += static_cast<char>(text[j++]);
    if (j < text.size() && text[j] == u'%' && j == i + 1) {
      i = j;
      continue;
    }
    if (j < text.size()) conversion += static_cast<char>(text[j] & 0x7F);
    out.push_back(conversion);
    i = j;
  }
  return out;
}

// The texts the game formats with printf, and the arguments it passes: the TV captions'
// lap and stop lines each take one integer.
const std::map<int, std::vector<std::string>>& FormatTexts() {
  static const std::map<int, std::vector<std::string>> formats = {
      {146, {"%d"}}, {147, {"%d"}}, {148, {"%d"}}, {150, {"%d"}}};
  return formats;
}

TEST(DemoTexts, EveryIdHasATextInEveryLanguageWithTheGamesConversions) {
  std::map<int, const strings::TextEntry*> byId;
  for (const strings::TextEntry& e : strings::TextTable()) byId[e.id] = &e;
  for (int id : strings::TextIds()) {
    ASSERT_TRUE(byId.count(id)) << "no texts for id " << id;
    const auto format = FormatTexts().find(id);
    const std::vector<std::string> expected = format == FormatTexts().end() ? std::vector<std::string>{} : format->second;
    for (int l = 0; l < strings::kLanguageCount; ++l) {
      const std::string& language = strings::LanguageCodes()[l];
      const std::u16string& text = byId[id]->text[l];
      EXPECT_FALSE(text.empty()) << id << " " << language;
      EXPECT_EQ(Conversions(text), expected) << id << " " << language << ": " << strings::TextUtf8(id, language);
      // The captions copy a format into a 64-byte field, one byte per character.
      if (!expected.empty()) EXPECT_LT(text.size(), 64u) << id << " " << language;
      if (language != "ja") {
        for (char16_t c : text) EXPECT_LE(c, 0xFF) << id << " " << language << ": an 8-bit table";
      }
    }
  }
  // The tables hold every id of the list and nothing beside it.
  EXPECT_EQ(byId.size(), strings::TextIds().size());
}

TEST(DemoTexts, TheTableReaderRefusesMalformedLines) {
  const std::string good = "5\thud\tkm/h\t\tkm/h\tkm/h\tkm/h\tkm/h\tkm/h\tkm/h\n";
  const std::vector<strings::TextEntry> table = strings::ParseTextTable("# comment\n" + good);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].text[1], u"km/h");  // an empty American cell takes the English text
  const std::string cases[] = {
      "5\thud\tkm/h\n",                                           // columns missing
      good + good,                                                // an id again
      "x\thud\ta\t\ta\ta\ta\ta\ta\ta\n",                          // no id
      "5\thud\ta\t\ta\ta\t\ta\ta\ta\n",                           // an empty text
      "5\thud\ta\t\ta\ta\ta\ta\ta\t\xE3\x83\n",                   // cut UTF-8
      "5\thud\ta\t\ta\ta\ta\ta\ta\t\xF0\x9F\x98\x80\n",           // beyond 16 bits
  };
  for (const std::string& c : cases) EXPECT_THROW(strings::ParseTextTable(c), std::runtime_error) << c;
}

}  // namespace
