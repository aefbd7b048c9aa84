// The demo disc's front-end fonts hold every character the regions show: every text of
// the region's language tables, the language names and the Japanese language page's
// title measure without the fallback glyph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrontEndTestMachine.h"
#include "core/system/Region.h"
#include "frontend/font/FEGFont.h"
#include "tools/frontend/FrontEndDisc.h"
#include "tools/strings/StringTableWriter.h"

namespace {

TEST(FrontEndFonts, EveryRegionsTextsHaveTheirGlyphs) {
  const auto tables = [](std::initializer_list<const char*> languages) {
    std::u16string texts;
    for (const char* language : languages)
      for (const std::u16string& s : strings::LanguageTexts(language)) texts += s;
    return texts;
  };
  const std::u16string europe = tables({"en", "fr", "de", "it", "es", "fi", "us"});
  const std::u16string japan = tables({"en", "ja"});
  // mkdisc makes the fonts from the Japan region's texts.
  const std::vector<font::FontDesign> designs = fedata::FrontEndFonts(japan);
  std::vector<std::string> metrics;
  for (const font::FontDesign& d : designs) metrics.push_back(font::Render(d).metrics);
  const std::u16string shown[3] = {
      europe + u"Language SelectEnglishDeutschFran\u00e7aisItalianoEspa\u00f1olSuomi\u008e\u009e",
      europe + u"\u008e\u009e",
      japan + fedata::LanguageTitle() + u"JapaneseEnglish\u008e\u009e",
  };
  RunFrontEnd([&] {
    for (int region = 0; region < 3; ++region) {
      g_Region = region;
      for (int slot = 0; slot < 3; ++slot) {  // the text fonts; slots 3 and 4 show digits
        const std::string name = fe_FontName(region, slot);
        std::size_t i = 0;
        while (i < designs.size() && designs[i].name != name) ++i;
        ASSERT_LT(i, designs.size()) << name;
        FEGFont font;
        ASSERT_TRUE(font.ReadGlyphs(metrics[i].data(), static_cast<int>(metrics[i].size()), 256, 256));
        std::u16string missing;
        for (char16_t c : shown[region])
          if (font.GlyphIndex(c) == 0) missing += c;
        EXPECT_TRUE(missing.empty()) << name << ": " << missing.size() << " characters without a glyph";
      }
    }
    g_Region = 0;
  });
}

}  // namespace
