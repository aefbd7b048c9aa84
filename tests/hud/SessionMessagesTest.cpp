// The session messages: the session-end strip's text by retirement reason and its 7 s,
// the strip's width, the banner, and the server message's record and band.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hud/display/hud_DisplayMode.h"
#include "hud/screens/hud_SessionMessages.h"
#include "render/device/Renderer.h"
#include "render/text/TextObject.h"
#include "tests/hud/HudTestMachine.h"
#include "tools/strings/StringTableWriter.h"

namespace {

// Copies each 16-bit unit to a char up to the zero unit, keeping only the low byte; the tests
// compare ASCII text only.
std::string Narrow(const wchar16* text) {
  std::string s;
  for (; *text != 0; ++text) s += static_cast<char>(*text);
  return s;
}

// A player's car in a session, the clock set by the test.
struct FakeSession : hud_SessionEndSource {
  bool ClassificationShown() const override { return classification; }
  int OutOfSession() const override { return out; }
  // The message clears this once it moves the session on; the test checks out drops to 0.
  void ClearOutOfSession() override { out = 0; }
  int SessionKind() const override { return kind; }
  int LocalPlayers() const override { return players; }
  int RetirementReason() const override { return reason; }
  int ConditionWord() const override { return condition; }
  float Clock() const override { return clock; }
  // Records each call's argument, so the tests can check both how many moves happened and whether
  // each was for a race.
  void MoveSessionOn(bool race) override { moves.push_back(race); }

  bool classification = false;
  int out = 1;
  int kind = 7;
  int players = 1;
  int reason = 0;
  int condition = 0xF;
  float clock = 100.0f;
  std::vector<bool> moves;
};

void DrawFrame(scn_Renderable& r) {
  Renderer::Get()->BeginScene();
  r.Draw();
  Renderer::Get()->EndScene();
}

}  // namespace

// Builds each expected text from the US string table: the reason's text, if any, then " - " and
// text 866 in a race.
TEST(SessionEndMessage, TextByRetirementReasonAndSessionKind) {
  struct Case {
    int reason, condition, kind;
    int first;  // the reason's text id, -1 for none
    bool tail;  // followed by " - " and text 866 (a race)
  };
  // Kind 7 cases add the race tail, kind 2 cases do not; with reason 9 and condition 0xF only kind
  // 7 shows text 0, while 0xB or 0x7 give 869 whatever the reason.
  const Case cases[] = {
      {1, 0xF, 7, 871, true}, {2, 0xF, 7, 871, true}, {3, 0xF, 7, 870, true}, {5, 0xF, 2, 870, false},
      {6, 0xF, 2, 867, false}, {7, 0xF, 2, 872, false}, {13, 0xF, 2, 868, false}, {16, 0xF, 7, 868, true},
      // No reason: the condition word's cleared bits say the car broke.
      {9, 0xF, 2, -1, false}, {9, 0xF, 7, 0, true}, {9, 0xB, 2, 869, false}, {0, 0x7, 7, 869, true},
      {12, 0xFF, 4, -1, false},
  };
  RunHudMachine([&] {
    for (const Case& c : cases) {
      wchar16 text[128];
      // TextIdFor picks the text id from the reason and the condition word, and Compose then adds
      // the race tail according to the kind.
      hud_SessionEndMessage::Compose(text, c.kind, hud_SessionEndMessage::TextIdFor(c.reason, c.condition));
      const std::string expected =
          (c.first < 0 ? "" : strings::TextUtf8(c.first, "us")) + (c.tail ? " - " + strings::TextUtf8(866, "us") : "");
      EXPECT_EQ(Narrow(text), expected) << "reason " << c.reason << " kind " << c.kind;
    }
  });
}

TEST(SessionEndMessage, MovesTheSessionOnSevenSecondsAfterItAppears) {
  RunHudMachine([] {
    FakeSession s;
    s.reason = 3;
    // Reason 3 in the default race (kind 7) shows text 870 followed by " - " and 866.
    hud_SessionEndMessage message(&s);
    DrawFrame(message);
    EXPECT_EQ(Narrow(message.m_Shown), strings::TextUtf8(870, "us") + " - " + strings::TextUtf8(866, "us"));
    EXPECT_EQ(message.m_Timing, 1);
    // At 107 s exactly 7 s have passed since the message appeared at 100 s, and nothing moves yet;
    // at 107.05 s it moves the session on.
    s.clock = 107.0f;
    DrawFrame(message);
    EXPECT_TRUE(s.moves.empty()) << "not before 7 s have passed";
    s.clock = 107.05f;
    DrawFrame(message);
    // The single recorded move is true because kind 7 is a race.
    ASSERT_EQ(s.moves, std::vector<bool>{true});
    EXPECT_EQ(s.out, 0);
    EXPECT_EQ(message.m_Timing, 0);
    DrawFrame(message);
    // Once out is cleared the message draws nothing.
    EXPECT_EQ(Narrow(message.m_Shown), "") << "back in the session: nothing drawn";

    // A practice session asks for the session-end check instead.
    s.out = 1;
    // The practice message appears at 107.05 s, the clock at that moment; at 115 s, 7.95 s later,
    // it moves the session on with false.
    s.kind = 2;
    DrawFrame(message);
    s.clock = 115.0f;
    DrawFrame(message);
    EXPECT_EQ(s.moves, (std::vector<bool>{true, false}));

    // Two local players, or a classification up: nothing drawn, the session never moves.
    for (int variant = 0; variant < 2; ++variant) {
      FakeSession t;
      t.players = variant == 0 ? 2 : 1;
      t.classification = variant == 1;
      hud_SessionEndMessage other(&t);
      for (int i = 0; i < 3; ++i) {
        DrawFrame(other);
        t.clock += 10.0f;
      }
      EXPECT_TRUE(t.moves.empty());
      EXPECT_EQ(Narrow(other.m_Shown), "");
    }
  });
}

TEST(SessionMessages, TheStripSpansTheTextAndTheBannerSaysTheChequeredFlag) {
  // HalfWidth(0) is 4, so even an empty text leaves a strip 4 units either side of the centre.
  EXPECT_EQ(hud_MessageStrip::HalfWidth(100.0f), 54);  // x 194 to 318
  EXPECT_EQ(hud_MessageStrip::HalfWidth(0.0f), 4);
  RunHudMachine([] {
    hud_Banner banner;
    DrawFrame(banner);
    // A single drawn frame lays the banner's text out, draws it and empties it again, so no glyphs
    // remain afterwards.
    EXPECT_EQ(banner.m_pText->GetGlyphCount(), 0) << "laid out, drawn and emptied";
  });
}

namespace {

// Serialises a server record: each int32 as 4 bytes with the low byte first, each name as 16-bit
// units with the low byte first and a zero unit after it, padded with zeros to a multiple of 4;
// "HILL" takes 8 + 2 = 10 bytes, padded to 12.
std::vector<std::uint8_t> Record(std::int32_t kind, std::int32_t t1, const std::string& n1, std::int32_t t2,
                                 const std::string& n2) {
  std::vector<std::uint8_t> out;
  // Shifting the unsigned form of v keeps negative values well defined.
  auto word = [&](std::int32_t v) {
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * b)));
  };
  auto name = [&](const std::string& s) {
    for (char c : s) {
      out.push_back(static_cast<std::uint8_t>(c));
      out.push_back(0);
    }
    out.push_back(0);
    out.push_back(0);
    while (out.size() % 4 != 0) out.push_back(0);
  };
  word(kind);
  word(t1);
  name(n1);
  word(t2);
  name(n2);
  return out;
}

}  // namespace

TEST(ServerMessage, ReadsKindsZeroAndOneAndCutsLongNames) {
  hud_ServerMessageRecord r;
  // The second name has 26 characters, more than the record keeps; only its first 19 survive.
  std::vector<std::uint8_t> bytes = Record(0, 83456, "HILL", 84001, "A NAME OF TWENTY-FIVE CHAR");
  bytes.push_back(0x5A);  // a stray byte after the record is not read
  // The size passed leaves out the stray byte appended after the record.
  ASSERT_TRUE(r.Read(bytes.data(), static_cast<int>(bytes.size()) - 1));
  EXPECT_EQ(r.kind, 0);
  EXPECT_EQ(r.time1, 83456);
  EXPECT_EQ(Narrow(r.name1), "HILL");
  EXPECT_EQ(r.time2, 84001) << "the rest of a long name is skipped, the next field read in its place";
  EXPECT_EQ(Narrow(r.name2), "A NAME OF TWENTY-FI");

  bytes = Record(1, 5, "X", 6, "Y");
  ASSERT_TRUE(r.Read(bytes.data(), static_cast<int>(bytes.size())));
  EXPECT_EQ(r.kind, 1);
  // Kind 1 reads no times or names, so they come back zero and empty.
  EXPECT_EQ(r.time1, 0) << "a kind other than 0 carries nothing";
  EXPECT_EQ(Narrow(r.name1), "");

  bytes = Record(0, 1, "UNENDED", 2, "Z");
  // Twelve bytes cover kind, first time and only the first two letters of "UNENDED"; Read fails
  // but leaves name1's last element zero.
  EXPECT_FALSE(r.Read(bytes.data(), 12)) << "the record ends inside the first name";
  EXPECT_EQ(r.name1[hud_ServerMessageRecord::kNameSize - 1], 0);
  // Two bytes do not even hold the kind word.
  EXPECT_FALSE(r.Read(bytes.data(), 2));
}

// A kind 1 record builds no name or time glyphs; across 25 frames the band's fade rises to at
// least 1.0 and stays under 1.06.
TEST(ServerMessage, KindOneShowsOnlyTheBandWhichStopsAtHalfAlpha) {
  RunHudMachine([] {
    hud_ServerMessageRecord kind1;
    kind1.kind = 1;
    hud_ServerMessage band(kind1);
    EXPECT_EQ(band.m_pNameText->GetGlyphCount(), 0);
    EXPECT_EQ(band.m_pTimeText->GetGlyphCount(), 0);
    for (int i = 0; i < 25; ++i) DrawFrame(band);
    EXPECT_GE(band.m_Fade, 1.0f);
    EXPECT_LT(band.m_Fade, 1.06f) << "it stops rising after 20 frames";

    std::vector<std::uint8_t> bytes = Record(0, 83456, "HILL", 1500, "ALESI");
    hud_ServerMessageRecord r;
    ASSERT_TRUE(r.Read(bytes.data(), static_cast<int>(bytes.size())));
    hud_ServerMessage named(r);
    // The name text holds 9 glyphs for the record with "HILL" and "ALESI", and the time text 9 + 6
    // for its two times.
    EXPECT_EQ(named.m_pNameText->GetGlyphCount(), 9);
    EXPECT_EQ(named.m_pTimeText->GetGlyphCount(), 9 + 6) << "01:23:456 and 01:500";
  });
}
