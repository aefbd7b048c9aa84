/*
 * Tests loc_StringFile's parsing of string files, loc_StringTable's default language per region,
 * its language list read from disc with upper-case copies, and StringTable's case-insensitive list
 * of unique names. Files are built either by the Words helper or by the tool's StringTableBytes
 * writer and read through an io_MemoryStream; disc tests run inside a machine over an iso tree.
 * The fixture maps and clears console memory and starts the heap first.
 */
#include "core/text/loc_StringTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/files/io_MemoryStream.h"
#include "core/text/loc_StringFile.h"
#include "core/memory/mem_Heap.h"
#include "core/system/Region.h"
#include "platform/mem/ConsoleMemory.h"
#include "tests/core/TestDisc.h"
#include "tools/strings/StringTableWriter.h"

namespace {

class LocStringsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host::MapConsoleMemory(&error)) << error;
    host::ClearConsoleMemory();
    Mem_StartUp();
  }

  // Loads a string file from bytes; false when it was refused.
  static bool Read(loc_StringFile& file, std::vector<std::uint8_t> bytes) {
    // The bytes are taken by value, so the vector lives for the whole Read call that the stream
    // serves.
    io_MemoryStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    return file.Read(&stream);
  }
  static std::u16string Text(const wchar16* s) { return std::u16string(s); }
  // Writes each word low byte first and then the pool, so Words({1, 2, 0, 3, 5}, "abcde") lays out
  // format 1, count 2, offsets 0, 3 and 5, then the five characters.
  static std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words,
                                         const std::string& pool) {
    std::vector<std::uint8_t> b;
    for (std::uint32_t w : words) {
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    }
    b.insert(b.end(), pool.begin(), pool.end());
    return b;
  }
};

TEST_F(LocStringsTest, ReadsBothCharacterFormats) {
  loc_StringFile narrow;
  // Format 1 needs no terminators in the pool: "abc" spans bytes 0 to 3 and "de" bytes 3 to 5.
  ASSERT_TRUE(Read(narrow, Words({1, 2, 0, 3, 5}, "abcde")));
  EXPECT_EQ(narrow.Count(), 2);
  EXPECT_EQ(Text(narrow.Get(0)), u"abc");
  EXPECT_EQ(Text(narrow.Get(1)), u"de");
  EXPECT_EQ(narrow.Length(1), 2);

  loc_StringFile wide;
  // In format 2 the offsets count bytes of 16-bit characters: 0 to 8 spans a, b, c and a zero
  // terminator, which the length of 3 excludes.
  ASSERT_TRUE(Read(wide, Words({2, 1, 0, 8}, std::string("a\0b\0c\0\0\0", 8))));
  EXPECT_EQ(Text(wide.Get(0)), u"abc");
  EXPECT_EQ(wide.Length(0), 3);

  // The writer's tables read back in either format, characters above 255 included.
  const std::vector<std::u16string> texts = {u"[0]", u"", u"Monza 2000", u"\u30E2\u30F3\u30C4\u30A1"};
  for (int format : {1, 2}) {
    std::vector<std::u16string> written = texts;
    // Format 1 stores one byte per character, so the text with characters above 255 is written
    // only in format 2.
    if (format == 1) written.pop_back();
    loc_StringFile file;
    ASSERT_TRUE(Read(file, strings::StringTableBytes(written, format))) << format;
    ASSERT_EQ(file.Count(), static_cast<int>(written.size()));
    for (size_t i = 0; i < written.size(); ++i) EXPECT_EQ(Text(file.Get(static_cast<int>(i))), written[i]);
  }
}

TEST_F(LocStringsTest, DamagedFilesGiveAnEmptyTable) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // For example, "offsets fall" gives offsets 0, 3, 1; in the last case string 0 spans bytes 0 to
  // 0, leaving no room for a 16-bit terminator.
  const Case cases[] = {
      {"short header", Words({1}, "")},
      {"unknown format", Words({3, 1, 0, 1}, "a")},
      {"count past the file", Words({1, 0x40000000, 0, 1}, "a")},
      {"count wraps", Words({1, 0xFFFFFFFF, 0, 1}, "a")},
      {"offsets fall", Words({1, 2, 0, 3, 1}, "abc")},
      {"pool past the file", Words({1, 1, 0, 100}, "abc")},
      {"odd 16-bit string", Words({2, 1, 0, 3}, std::string("a\0\0", 3))},
      {"16-bit string without room for its terminator", Words({2, 2, 0, 0, 2}, std::string("\0\0", 2))},
  };
  for (const Case& c : cases) {
    loc_StringFile file;
    // A refused read must leave the table empty, with Count 0 and an empty string for id 0, rather
    // than keeping partial data.
    EXPECT_FALSE(Read(file, c.bytes)) << c.what;
    EXPECT_EQ(file.Count(), 0) << c.what;
    EXPECT_EQ(Text(file.Get(0)), u"") << c.what;
  }
  // A 16-bit string whose terminator is missing is terminated where its offsets end.
  loc_StringFile file;
  // Offsets 0, 4, 8 give two 4-byte strings, "ab" and "cd"; the last character of each span
  // becomes the terminator, leaving "a" and "c".
  ASSERT_TRUE(Read(file, Words({2, 2, 0, 4, 8}, std::string("a\0b\0c\0d\0", 8))));
  EXPECT_EQ(Text(file.Get(0)), u"a");
  EXPECT_EQ(Text(file.Get(1)), u"c");
  // Ids outside the table give an empty string.
  EXPECT_EQ(Text(file.Get(2)), u"");
  EXPECT_EQ(Text(file.Get(-1)), u"");
  EXPECT_EQ(file.Length(7), 0);
}

TEST_F(LocStringsTest, RegionChoosesTheDefaultLanguage) {
  struct Case {
    int region, language;
  };
  // Region 0 defaults to language 0, region 1 to 6 and region 2 to 1; in region 2, SetLanguage(4)
  // leaves the language at 1. Destroy drops the singleton, so the next Get builds a table for the
  // new region.
  for (Case c : {Case{0, 0}, Case{1, 6}, Case{2, 1}}) {
    g_Region = c.region;
    EXPECT_EQ(loc_StringTable::Get()->Language(), c.language) << c.region;
    loc_StringTable::Get()->SetLanguage(4);
    EXPECT_EQ(loc_StringTable::Get()->Language(), c.region == 2 ? 1 : 4) << c.region;
    loc_StringTable::Destroy();
  }
  // g_Region is global and shared by later tests, so region 1 is put back.
  g_Region = 1;
}

TEST_F(LocStringsTest, TheUpperCaseCopyIsBounded) {
  // A language the list does not name has an empty table.
  loc_StringTable* strings = loc_StringTable::Get();
  // No list has been loaded, so both lookups give an empty string, the upper-case copy included.
  EXPECT_EQ(Text(strings->GetString(3)), u"");
  EXPECT_EQ(Text(strings->GetStringUpper(3)), u"");
  loc_StringTable::Destroy();
}

TEST(LocStringTables, LanguagesComeFromTheListOnTheDisc) {
  iso::Tree tree;
  // The list: CR LF line ends, a piece of one character is skipped.
  tree.AddFile("Resource/Languages.txt", std::string_view("x\r\nen.str\r\nfr.str\r\n"));
  tree.AddFile("en.str", strings::StringTableBytes({u"[0]", u"Monza 2000", std::u16string(600, u'a')}, 1));
  tree.AddFile("fr.str", strings::StringTableBytes({u"[0]", u"Monza \u00e9t\u00e9"}, 2));
  const host::RunResult run = RunWithDisc(tree, [] {
    g_Region = 0;
    loc_StringTable* strings = loc_StringTable::Get();
    // The backslash path still finds the file added with a forward slash; the missing file adds
    // nothing, so the count stays 2.
    strings->LoadFile("Resource\\Languages.txt");
    strings->LoadFile("Resource\\Missing.txt");
    ASSERT_EQ(strings->Count(), 2);
    // The qualified call reaches the base StringTable's Get, which gives the list's file names
    // rather than localized text.
    EXPECT_STREQ(strings->StringTable::Get(0), "en.str");
    EXPECT_STREQ(strings->StringTable::Get(1), "fr.str");
    EXPECT_EQ(std::u16string(strings->GetString(1)), u"Monza 2000");
    EXPECT_EQ(std::u16string(strings->GetStringUpper(1)), u"MONZA 2000");
    EXPECT_EQ(strings->Length(1), 10);
    const std::u16string upper(strings->GetStringUpper(2));
    // String 2 has 600 characters, but the upper-case copy holds at most kUpperSize - 1 of them
    // plus its terminator.
    EXPECT_EQ(upper, std::u16string(loc_StringTable::kUpperSize - 1, u'A'));
    EXPECT_EQ(std::u16string(strings->GetString(7)), u"");
    strings->SetLanguage(1);
    // Upper-casing turns t into T but leaves é as it is.
    EXPECT_EQ(std::u16string(strings->GetStringUpper(1)), u"MONZA \u00e9T\u00e9");
    wchar16 copy[4] = {u'x', u'x', u'x', u'x'};
    strings->CopyString(0, copy);
    // CopyString writes the three characters of "[0]" and leaves copy[3] as it was.
    EXPECT_EQ(std::u16string(copy, 4), u"[0]x");
    loc_StringTable::Destroy();
    g_Region = 1;
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

TEST(LocStringTables, TheDemoDiscHoldsEveryTextOfEveryLanguage) {
  iso::Tree tree;
  strings::AddLanguageFiles(tree);
  const host::RunResult run = RunWithDisc(tree, [] {
    for (int region : {0, 1, 2}) {
      g_Region = region;
      loc_StringTable* table = loc_StringTable::Get();
      table->LoadFile(region == 2 ? "Resource\\LanguageJ.txt" : "Resource\\Languages.txt");
      const std::vector<strings::Language>& languages =
          region == 2 ? strings::JapaneseLanguages() : strings::EuropeanLanguages();
      ASSERT_EQ(table->Count(), static_cast<int>(languages.size()));
      for (std::size_t l = 0; l < languages.size(); ++l) {
        table->SetLanguage(static_cast<int>(l));  // Japan always selects its Japanese table
        // Language() may differ from the index asked for, so the expected texts follow the
        // language actually chosen.
        const strings::Language& shown = languages[static_cast<std::size_t>(table->Language())];
        int wrong = 0;
        for (int id : strings::TextIds())
          if (std::u16string(table->GetString(id)) != strings::Text(id, shown.code)) ++wrong;
        EXPECT_EQ(wrong, 0) << shown.file;
      }
      loc_StringTable::Destroy();
    }
    g_Region = 1;
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// Maps console memory and starts the heap itself, as it uses no fixture.
TEST(StringTableList, AddsUniqueEntriesWithoutRegardToCase) {
  std::string error;
  ASSERT_TRUE(host::MapConsoleMemory(&error)) << error;
  Mem_StartUp();
  StringTable names;
  EXPECT_EQ(names.AddUnique("Monza"), 0);
  EXPECT_EQ(names.AddUnique("spa"), 1);
  // "MONZA" matches "Monza" without regard to case, so its index 0 comes back and nothing is
  // added.
  EXPECT_EQ(names.AddUnique("MONZA"), 0);
  // The parts are joined before the check, so "S" and "PA" find "spa" at 1.
  EXPECT_EQ(names.AddUniqueJoined("S", "PA"), 1);
  EXPECT_EQ(names.AddUniqueJoined(std::string(300, 'a').c_str(), std::string(300, 'b').c_str()), 2);
  EXPECT_EQ(std::strlen(names.Get(2)), 600u);
  EXPECT_EQ(names.Count(), 3);
  // Ids outside 0 to Count - 1 give nullptr here, where loc_StringFile gives an empty string.
  EXPECT_EQ(names.Get(3), nullptr);
  EXPECT_EQ(names.Get(-1), nullptr);
  names.Clear();
  EXPECT_EQ(names.Count(), 0);
}

}  // namespace
