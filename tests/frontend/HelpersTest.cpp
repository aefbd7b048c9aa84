// The carousel's easing and wrapping, the loading phases' names, BCD digits and the
// 16-bit string helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrontEndTestMachine.h"
#include "core/system/FrontEndSettings.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/helpers/fe_Carousel.h"
#include "frontend/helpers/fe_Helpers.h"
#include "frontend/runtime/fe_Runtime.h"

namespace {

struct Rows {
  fe_Gadget* page;
  fe_Gadget* rows[kCarouselMaxRows];
};

Rows MakeRows(int count) {
  Rows r{};
  r.page = fe_NewPage(nullptr, nullptr, 0, 0, 512, 512, 0, "LIST");
  for (int i = 0; i < count; ++i) r.rows[i] = fe_NewText(r.page, 35, 0, "", nullptr, FE_GADGET_APPEND);
  return r;
}

std::string Text(fe_Gadget* g) {
  char out[kFeTextSize];
  fe_SendMessage(g, FE_MSG_GET_TEXT, fe_Ptr(out));
  return out;
}

TEST(Carousel, ScrollsEasingInAndWrapsTheShortWay) {
  RunFrontEnd([] {
    static const char* const kItems[17] = {"i0", "i1", "i2",  "i3",  "i4",  "i5",  "i6",  "i7", "i8",
                                           "i9", "i10", "i11", "i12", "i13", "i14", "i15", "i16"};
    Rows r = MakeRows(12);
    fe_Carousel c;
    fe_CarouselInit(&c, r.rows, 12, kItems, 17, 0, 0, 1, 1);
    EXPECT_EQ(c.first, 12);  // 0 - 5 + 17: the selected item on the middle row
    fe_CarouselUpdate(&c);
    EXPECT_EQ(Text(r.rows[5]), "i0");
    EXPECT_EQ(r.rows[5]->y, 243 - 4);  // at rest the centre row stands higher
    EXPECT_EQ(r.rows[5]->colour, 255u | 215u << 8);  // yellow on the selection line
    EXPECT_EQ(Text(r.rows[0]), "i12");
    // One row forward eases in: 7, 5, 4, 3, 2, 2, 1, 1, 1 26ths.
    fe_CarouselNext(&c);
    std::vector<int> steps;
    for (int i = 0, before = c.position; i < 12; ++i) {
      fe_CarouselUpdate(&c);
      if (c.position != before) steps.push_back(c.position - before);
      before = c.position;
    }
    EXPECT_EQ(steps, (std::vector<int>{7, 5, 4, 3, 2, 2, 1, 1, 1}));
    EXPECT_EQ(c.position % 26, 0);
    EXPECT_EQ(c.direction, 0);
    // From item 0 to item 16 the list scrolls back one row, not fifteen forward.
    fe_CarouselInit(&c, r.rows, 12, kItems, 17, 0, 0, 1, 1);
    EXPECT_EQ(fe_CarouselPrev(&c), 16);
    fe_CarouselUpdate(&c);
    EXPECT_EQ(c.direction, -1);
    EXPECT_EQ(c.position, 12 * 26 - 7);
    // Without wrapping the list stops at its ends and shows nothing past them.
    fe_CarouselInit(&c, r.rows, 12, kItems, 17, 0, 0, 1, 0);
    EXPECT_EQ(fe_CarouselPrev(&c), 0);
    fe_CarouselUpdate(&c);
    EXPECT_EQ(Text(r.rows[4]), "");
    EXPECT_EQ(Text(r.rows[5]), "i0");
    EXPECT_EQ(Text(r.rows[6]), "i1");
    fe_SendMessage(r.page, FE_MSG_DESTROY);
  });
}

TEST(FrontEndHelpers, LoadingPhaseNames) {
  struct Case {
    int mode, track, session, players;
    const char* name;
  };
  const Case cases[] = {
      {3, 0, 4, 1, "melbourn_race_qual"}, {5, 14, -1, 2, "monza_qr_2"},   {1, 13, -1, 1, "spa_ta"},
      {4, 16, 6, 1, "suzuka_race_race"},  {4, 16, 2, 1, "suzuka_race_prac"}, {3, 5, 8, 1, "austria_race"},
      {0, 10, -1, 1, "silverst_spec"},    {2, 15, 4, 1, "indy_test"},
  };
  for (const Case& c : cases) {
    g_GameMode = c.mode;
    g_TrackIndex = c.track;
    g_WeekendSession = c.session;
    g_NumPlayers = c.players;
    char name[64];
    fe_LoadingPhaseName(name, sizeof name);
    EXPECT_STREQ(name, c.name);
  }
}

TEST(FrontEndHelpers, BcdAndWideStrings) {
  u8 b = 0x59;
  fe_BcdToBinary(&b);
  EXPECT_EQ(b, 59);
  char16_t w[8];
  fe_WStrFromNarrow(w, 8, "\xe9t\xe9");
  EXPECT_EQ(w[0], 0xFFE9);
  EXPECT_EQ(fe_WStrLen(w), 3);
  fe_WStrCat(w, 8, u"abcdefgh");  // cut to the room
  EXPECT_EQ(fe_WStrLen(w), 7);
  char n[4];
  fe_WStrToNarrow(n, 4, u"wxyz");
  EXPECT_STREQ(n, "wxy");
  fe_WStrCopy(w, 8, u"ab");
  fe_WStrCatNarrow(w, 8, "cd");
  EXPECT_EQ(std::u16string(w), u"abcd");
}

}  // namespace
