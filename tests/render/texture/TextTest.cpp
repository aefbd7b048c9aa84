// Fonts and text objects: metrics, layout (advance, spacing, alignment, the glyph
// room), the font cache, and a golden frame of a line of text in every font of the
// demo disc drawn through the whole path (upload, cache, text object, packet builder,
// VU1, GS).
//
// Set VANTRA_UPDATE_GOLDEN=1 to write the picture instead of comparing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TextureTestMachine.h"
#include "platform/image/Png.h"
#include "render/text/FontCache.h"
#include "render/text/TextObject.h"
#include "platform/machine/Machine.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureCache.h"
#include "tools/font/FontWriter.h"
#include "tools/strings/StringTableWriter.h"
#include "tests/support/GoldenImage.h"

namespace {

// "t\font": A 10 wide, B 12, C 8, W 101, all 14 high (spacing 14 / 7 = 2); a second A
// that must be ignored; a count larger than the lines.
iso::Tree SmallFontDisc() {
  iso::Tree disc;
  disc.AddFile("t\\font.txt", std::string_view("9\n"
                                               "10 14 0 0 0 0 0 0 0.25 0.5 65\n"
                                               "12 14 0.25 0 0 0 0 0 0.5 0.5 66\n"
                                               "8 14 0.5 0 0 0 0 0 0.75 0.5 67\n"
                                               "99 70 0 0 0 0 0 0 1 1 65\n"
                                               "not a glyph line\n"
                                               "101 14 0 0.5 0 0 0 0 1 1 87\n"));
  texture::AddDump(disc, "t\\font", PatternTexture(32, 32, 1));
  disc.AddFile("t\\notex.txt", std::string_view("1\n10 14 0 0 0 0 0 0 0.25 0.5 65\n"));
  disc.AddFile("t\\empty.txt", std::string_view("0\n"));
  return disc;
}

TEST(Text, MetricsAndLayout) {
  const host::RunResult r = RunTextureMachine(SmallFontDisc(), [] {
    FontCache* cache = FontCache::Get();
    Font* font = cache->Acquire("t\\font");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(cache->Acquire("T\\FONT"), font);  // one entry without regard to case
    EXPECT_EQ(cache->EntryAt(0).useCount, 2);
    EXPECT_EQ(font->GlyphCount(), 4);
    EXPECT_EQ(font->FindGlyph('A')->advance, 10.0f);  // the first of a repeated code
    EXPECT_EQ(font->GetLineHeight(), (14 * 4 + 70) / 4);
    EXPECT_EQ(font->FindGlyph('B')->u0, 8.0f);        // texels of the 32 x 32 atlas
    EXPECT_EQ(font->FindGlyph('B')->v1, 16.0f);

    TextObject text(font, 0x80ffffff, 100, 100.0f, 50.0f);
    text.SetSpacing(2.0f);
    text.SetText("AB");
    text.SetText("C");
    ASSERT_EQ(text.GetGlyphCount(), 3);
    EXPECT_EQ(text.GetGlyph(1).x0, 112);
    EXPECT_EQ(text.GetGlyph(2).x0, 126);
    EXPECT_EQ(text.GetGlyph(2).x1, 134);
    EXPECT_EQ(text.GetGlyph(2).y1, 64);
    EXPECT_EQ(text.GetGlyph(2).colour, 0x80ffffffu);
    text.Clear();
    text.SetColour(0xff204060);
    text.SetText("C");
    ASSERT_EQ(text.GetGlyphCount(), 1);
    EXPECT_EQ(text.GetGlyph(0).x0, 136);             // the old pen position
    EXPECT_EQ(text.GetGlyph(0).colour, 0x7f302010u);  // halved, R G B A

    // A character without a glyph: 3 x spacing x scale for the pen, 3 x spacing in
    // the width.
    TextObject scaled(font, 0, 100, 0.0f, 0.0f);
    scaled.SetSpacing(2.0f);
    scaled.SetScale(2.0f);
    scaled.SetText(" ");
    EXPECT_EQ(scaled.GetPenX(), 12.0f);
    EXPECT_EQ(scaled.GetWidth(" "), 6.0f);
    EXPECT_EQ(scaled.GetWidth("A"), 24.0f);

    TextObject centred(font, 0, 100, 200.0f, 0.0f);
    centred.SetSpacing(0.0f);
    centred.SetAlignment(1);
    centred.SetText("W");  // 101 wide
    EXPECT_EQ(centred.GetGlyph(0).x0, 150);

    // The glyph room: 150 characters lay out 100 glyphs.
    TextObject room(font, 0, 100, 0.0f, 0.0f);
    room.SetText(std::string(150, 'A').c_str());
    EXPECT_EQ(room.GetGlyphCount(), 100);
    room.Printf("%s", std::string(2000, 'B').c_str());  // cut at 799 characters
    EXPECT_EQ(room.GetGlyphCount(), 100);

    // A font without a texture keeps its glyphs and draws nothing; one without
    // glyphs has height 0.
    Font* notex = cache->Acquire("t\\notex");
    EXPECT_EQ(notex->GetTexture(), nullptr);
    EXPECT_EQ(notex->FindGlyph('A')->u1, 0.25f);
    TextObject none(notex, 0, 10, 0, 0);
    none.SetText("A");
    none.Draw(0, 0, nullptr);
    Font* empty = cache->Acquire("t\\empty");
    EXPECT_EQ(empty->GlyphCount(), 0);
    EXPECT_EQ(empty->GetLineHeight(), 0);
    EXPECT_EQ(cache->Acquire("t\\missing")->GlyphCount(), 0);
    EXPECT_EQ(cache->Acquire(std::string(130, 'n').c_str()), nullptr);

    cache->Release(font);
    EXPECT_EQ(cache->EntryAt(0).useCount, 1);
    cache->Release(font);
    EXPECT_NE(cache->EntryAt(0).object, font);  // deleted and its entry removed
    FontCache::Destroy();
    EXPECT_EQ(gfx_TextureCache::Get()->Count(), 0);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

void ExpectGolden(const host::gs::Picture& picture, const std::string& name) {
  testsupport::ExpectGolden(picture, std::string(VANTRA_TEXTURE_GOLDEN_DIR) + "/" + name);
}

// Every text of every language table has its glyphs in the fonts that show it, read
// from the disc through the font cache: the Latin fonts show the European and American
// tables, "fonts\\jig" the Japan region's (English and Japanese). Digit fonts show no
// table text.
TEST(Text, EveryLanguagesTextsHaveTheirGlyphsInTheDemoFonts) {
  std::u16string europe, japan;
  for (const char* l : {"en", "us", "fr", "de", "it", "es", "fi"})
    for (const std::u16string& s : strings::LanguageTexts(l)) europe += s;
  for (const char* l : {"en", "ja"})
    for (const std::u16string& s : strings::LanguageTexts(l)) japan += s;
  iso::Tree disc;
  font::AddDemoFonts(disc);
  const host::RunResult r = RunTextureMachine(disc, [&] {
    for (const font::FontDesign& design : font::DemoFonts()) {
      if (design.characters.size() < 40) continue;
      Font* f = FontCache::Get()->Acquire(design.name.c_str());
      ASSERT_NE(f, nullptr);
      const std::u16string& shown = design.name == "fonts\\jig" ? japan : europe;
      std::u16string missing;
      for (char16_t c : shown)
        if (c >= 0x20 && f->FindGlyph(c) == nullptr && missing.find(c) == std::u16string::npos) missing += c;
      EXPECT_TRUE(missing.empty()) << design.name << ": " << missing.size() << " characters without a glyph";
      FontCache::Get()->Release(f);
    }
    FontCache::Destroy();
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(Text, GoldenFrameOfALineInEveryDemoFont) {
  iso::Tree disc;
  font::AddDemoFonts(disc);
  const host::RunResult r = RunTextureMachine(disc, [] {
    std::vector<TextObject*> lines;
    float y = 8.0f;
    for (const font::FontDesign& design : font::DemoFonts()) {
      Font* f = FontCache::Get()->Acquire(design.name.c_str());
      ASSERT_NE(f, nullptr);
      ASSERT_NE(f->GetTexture(), nullptr) << design.name;
      auto* line = new TextObject(f, 0x80ffffff, 100, 8.0f, y);
      if (design.name == "fonts\\jig") {
        line->SetText16(u"[42] ");
        line->SetText16(font::JapaneseDemoText().c_str());
      } else if (design.characters.size() < 40) {
        line->SetText("P1 1:23.456 +0.75 (R) 100% <N>!");
      } else {
        line->Printf("%s: Grand Prix \xC9quipe \xFC 2001", design.name.c_str() + 6);
      }
      lines.push_back(line);
      y += line->GetLineHeight() + 4.0f;
    }
    for (int frame = 0; frame < 3; ++frame) {
      RenderDevice_BeginFrame();
      gfx_PacketBuilder::Get()->SwapHalves();
      RenderDevice_ClearScreen();
      for (TextObject* line : lines) line->Draw(0, 0, nullptr);
      RenderDevice_EndFrame(1, 1);
    }
    host::ConsumeTime(2 * host::kFieldNs);
  });
  ASSERT_EQ(r.status, 0) << r.text;
  ExpectGolden(host::display::CurrentPicture(), "text_fonts.png");
}

}  // namespace
