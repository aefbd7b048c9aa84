// Front-end fonts: glyph lines, the region's gaps, the fallback glyph, measuring and
// alignment, damaged glyph files; the fades of textured quads and of text.
#include <gtest/gtest.h>

#include <string>

#include "FrontEndTestMachine.h"
#include "core/system/Region.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Draw.h"
#include "frontend/gadget/fe_GadgetKinds.h"

namespace {

constexpr char kGlyphs[] =
    "5\n"
    "10 15 0 0 0 0 0 0 0.5 0.25 65\n"    // A
    "12 15 0.5 0 0 0 0 0 1 0.25 66\n"    // B
    "6 11 0 0.25 0 0 0 0 0.1 0.5 102\n"  // f
    "9 15 0 0.5 0 0 0 0 0.2 0.75 12354\n"  // a kana
    "4 3 0 0.75 0 0 0 0 0.1 1 32";       // space, no line feed at the end

// Each region reads the same glyph table afresh, so only the gaps that the region sets can differ
// between passes.
TEST(FrontEndFonts, GlyphLinesGapsAndTheFallback) {
  RunFrontEnd([] {
    for (int region : {0, 1, 2}) {
      SCOPED_TRACE(region);
      g_Region = region;
      FEGFont font;
      // The size is sizeof minus one so the terminating NUL is left out and the last line ends
      // without a line feed; 128 and 64 are the sizes that the ninth and tenth fields are scaled
      // by.
      ASSERT_TRUE(font.ReadGlyphs(kGlyphs, sizeof kGlyphs - 1, 128, 64));
      EXPECT_EQ(font.Count(), 5);
      const FEGFont::Glyph a = font.Lookup('A');
      EXPECT_EQ(a.width, 10);
      // The table's 15 comes back as 16.
      EXPECT_EQ(a.height, 16);
      EXPECT_EQ(a.left, 0);
      EXPECT_EQ(a.top, 0);
      EXPECT_EQ(a.right, 1024);  // 0.5 x 128 x 16
      EXPECT_EQ(a.bottom, 256);  // 0.25 x 64 x 16
      EXPECT_EQ(a.gap, 1);
      // 'A' keeps a gap of 1 in every region, while the kana and the space lose theirs in region 2
      // only.
      EXPECT_EQ(font.Lookup(12354).gap, region == 2 ? 0 : 1);
      EXPECT_EQ(font.Lookup(' ').gap, region == 2 ? 0 : 1);
      EXPECT_EQ(font.Height(), 16);
      // B's width of 12 is the largest in the table.
      EXPECT_EQ(font.Widest(), 12);
      // A character not in the font measures as the letter f, as high as the font.
      int w = 0, h = 0;
      fe_MeasureText(u"AB", &font, &w, &h);
      // Each glyph counts its width plus its gap: 11 for A and 13 for B make 24.
      EXPECT_EQ(w, 24);
      EXPECT_EQ(h, 16);
      fe_MeasureText(u"\u00e9", &font, &w, &h);
      // The letter f is 6 wide plus a gap of 1, which gives 7.
      EXPECT_EQ(w, 7);
      // The index lookup gives 0 for the missing code, even though measuring falls back to f.
      EXPECT_EQ(font.GlyphIndex(0xe9), 0);
    }
    // Puts the region back to 0 so later tests don't inherit region 2.
    g_Region = 0;
  });
}

TEST(FrontEndFonts, TextAlignsOnItsMeasure) {
  RunFrontEnd([] {
    FEGFont font;
    // 29 is the byte count of the text without its NUL; the glyph is 9 wide and 9 high, which with
    // the gap and the extra row makes 10 by 10.
    ASSERT_TRUE(font.ReadGlyphs("1\n9 9 0 0 0 0 0 0 0.1 0.1 65\n", 29, 64, 64));
    fe_Gadget* text = fe_NewText(nullptr, 0, 30, "AAAAAAAAAA", &font, 0);  // 100 wide
    // (512 − 100) / 2 puts x at 206.
    fe_SendMessage(text, FE_MSG_CENTRE, 0, 512);
    EXPECT_EQ(text->x, 206);
    EXPECT_EQ(fe_SendMessage(text, FE_MSG_GET_RIGHT), 306);
    // The top at 30 plus the text's height of 10.
    EXPECT_EQ(fe_SendMessage(text, FE_MSG_GET_BOTTOM), 40);
    fe_SendMessage(text, FE_MSG_ALIGN_RIGHT, 0, 386);
    // 386 − 100.
    EXPECT_EQ(text->x, 286);
    fe_SendMessage(text, FE_MSG_CENTRE, 0, 99);  // wider than the room: an arithmetic shift
    // (99 − 100) >> 1 gives −1, where integer division would give 0.
    EXPECT_EQ(text->x, -1);
    fe_SendMessage(text, FE_MSG_DESTROY);
  });
}

TEST(FrontEndFonts, DamagedGlyphFilesAreRefusedOrCut) {
  RunFrontEnd([] {
    struct Case {
      std::string text;
      bool read;
      int count;
    };
    const Case cases[] = {
        {"", false, 0},
        {"none\n", false, 0},
        {"-3\n10 15 0 0 0 0 0 0 0.5 0.25 65\n", false, 0},
        {"9\n10 15 0 0 0 0 0 0 0.5 0.25 65\n", true, 1},  // more glyphs than lines
        {"0\n", true, 0},
    };
    // The cases cover an empty file, a count that is not a number, a negative count, a count
    // beyond the lines present (only the lines present are kept) and a count of zero.
    for (const Case& c : cases) {
      FEGFont font;
      EXPECT_EQ(font.ReadGlyphs(c.text.data(), static_cast<int>(c.text.size()), 64, 64), c.read) << c.text;
      EXPECT_EQ(font.Count(), c.count) << c.text;
      int w = -1, h = -1;
      // Measuring runs on every accepted font, including one with no glyphs; its results are not
      // checked.
      if (c.read) fe_MeasureText(u"Az", &font, &w, &h);
    }
  });
}

TEST(FrontEndFades, TexturedQuadsFadeOverTheirDepthPlusFifteen) {
  struct Case {
    int mode, frame, depth, alpha, expected;
  };
  const Case cases[] = {
      {0, 50, 0, 100, 100}, {0, 0, 0, 0, 1},  // a computed 0 becomes 1
      {1, 0, 0, 128, 128},  {1, 5, 0, 128, 85},  {1, 14, 0, 128, 8}, {1, 15, 0, 128, -1}, {1, 17, 3, 128, 7},
      {2, 0, 0, 128, -1},   {2, 5, 0, 128, 42},  {2, 15, 0, 128, 128}, {2, 1, 0, 1, 1},   {7, 9, 3, 128, 64},
  };
  // Mode 1 fits alpha × (depth + 15 − frame) / (depth + 15), e.g. 128 × 1 / 18 = 7. Mode 2 fits
  // alpha × frame / (depth + 15), e.g. 128 × 5 / 15 = 42. A 0 from mode 2 at frame 0 or from mode
  // 1 at the end becomes −1. Mode 7 gives mode 2's 128 × 9 / 18 = 64.
  for (const Case& c : cases)
    EXPECT_EQ(fe_TransitionAlpha(c.mode, c.frame, c.depth, c.alpha), c.expected)
        << c.mode << " " << c.frame << " " << c.depth << " " << c.alpha;
}

TEST(FrontEndFades, TextFadesAndSlidesTowardsItsSide) {
  struct Case {
    int mode, frame, depth, x;
    bool drawn;
    int alpha, offset;
  };
  const Case cases[] = {
      {2, 3, 3, 40, false, 0, 0},  {2, 4, 3, 40, true, 12, 9},   {2, 4, 3, 300, true, 12, -9},
      {2, 12, 3, 40, true, 115, 1}, {2, 13, 3, 40, true, 128, 0}, {1, 3, 3, 40, true, 128, 0},
      {1, 8, 3, 40, true, 64, 5},  {1, 13, 3, 40, false, 0, 0},  {0, 0, 9, 40, true, 128, 0},
  };
  // With t = frame − depth over ten frames, mode 2 gives 128 × t / 10 (t = 1 → 12) and an offset
  // of 10 − t, whose sign follows x (40 gives +9, 300 gives −9). Mode 1 gives 128 × (10 − t) / 10
  // and an offset of t.
  for (const Case& c : cases) {
    int alpha = -1, offset = -1;
    // 128 is the full alpha that the fade scales.
    const bool drawn = fe_TextTransition(c.mode, c.frame, c.depth, 128, c.x, &alpha, &offset);
    EXPECT_EQ(drawn, c.drawn) << c.mode << " " << c.frame;
    // Alpha and offset are compared only when the text is drawn.
    if (drawn) {
      EXPECT_EQ(alpha, c.alpha) << c.mode << " " << c.frame;
      EXPECT_EQ(offset, c.offset) << c.mode << " " << c.frame;
    }
  }
}

}  // namespace
