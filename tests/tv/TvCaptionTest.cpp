// The broadcast captions about two cars and the paged standings: which car goes left,
// when a gap caption has nothing to show, the lap labels, the pages of the running order
// and their row reveal, the stop and retirement texts, and the localised formats.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/system/sys_FrameTimer.h"
#include "tests/hud/HudTestMachine.h"
#include "tests/tv/TvField.h"
#include "tools/strings/StringTableWriter.h"
#include "tv/caption/tv_StandingsCaptions.h"
#include "tv/caption/tv_TwoCarCaptions.h"
#include "tv/director/tv_Director.h"

namespace {

using tvtest::Field;

std::string Format(const char* format, int value, int size = 64) {
  char out[64];
  tv_Caption::PrintFormat(format, value, out, size);
  return out;
}

// The American text of a caption format (the machine's region 1) printed with n.
std::string Formatted(int id, int n) {
  std::string text = strings::TextUtf8(id, "us");
  const std::size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
  return text;
}

}  // namespace

// One integer goes into the first %d or %i; nothing else is read as a conversion, and the
// result always fits.
TEST(TvCaption, LocalisedFormatsTakeOneIntegerAndStayInTheirRoom) {
  EXPECT_EQ(Format("LAP %d", 12), "LAP 12");
  EXPECT_EQ(Format("%i STOPS", 3), "3 STOPS");
  EXPECT_EQ(Format("%d%% %d %s %n", 7), "7% %d %s %n");
  EXPECT_EQ(Format("LAP %d", 12345, 6), "LAP 1");
  RunHudMachine([] {
    char field[4];
    tv_Caption::CopyFormat(148, field, static_cast<int>(sizeof field));
    EXPECT_EQ(std::string(field), strings::TextUtf8(148, "us").substr(0, 3));  // cut at the field's last byte
  });
}

// Car A is the car ahead whatever the order given (the second given on equal positions);
// a gap caption is valid only for two nose-to-tail cars with both gaps set.
TEST(TvCaption, TwoCarCaptionsOrderTheirCarsAndCheckTheGap) {
  RunHudMachine([] {
    Field field(5);
    sys_FrameTimer::SetTime(1.0f);
    {
      tv_LapCompareCaption c(&field, field.cars[3], field.cars[2]);
      EXPECT_EQ(c.CarA(), field.cars[2]);
      EXPECT_EQ(c.PositionA(), 3);
      EXPECT_EQ(c.PositionB(), 4);
      EXPECT_TRUE(c.Panel().Running());
    }
    field.facts[field.cars[4]].position = 1;
    {
      tv_PitCompareCaption c(&field, field.cars[1], field.cars[4]);
      EXPECT_EQ(c.CarA(), field.cars[4]);
    }
    const struct {
      int second;       // car B's index (car A is car 1, position 1)
      int lineA, lineB;  // line times
      int previous;     // A's gap behind one lap earlier
      int valid;
    } gaps[] = {
        {2, 60000, 61500, 1200, 1},  // nose to tail
        {3, 60000, 61500, 1200, 0},  // two places apart
        {2, 60000, 60000, 1200, 0},  // no gap
        {2, 61500, 60000, 1200, 0},  // B crossed first: a negative gap counts as 0
        {2, 60000, 61500, 0, 0},     // no earlier gap
    };
    for (const auto& g : gaps) {
      field.facts[field.cars[1]].lineTime = g.lineA;
      field.facts[field.cars[1]].previousGapBehind = g.previous;
      field.facts[field.cars[g.second]].lineTime = g.lineB;
      tv_GapCaption c(&field, field.cars[g.second], field.cars[1]);
      EXPECT_EQ(c.Valid(), g.valid) << g.second << " " << g.lineB;
      EXPECT_EQ(c.done, 1 - g.valid);
      EXPECT_EQ(c.Panel().Running(), g.valid);
      if (g.valid) {
        EXPECT_EQ(c.Gap(), 1500);
      }
    }
  });
}

// Lap labels appear by car A's live lap number but keep the lap numbers of construction.
TEST(TvCaption, LapHistoryLabelsFollowTheLiveLap) {
  RunHudMachine([] {
    Field field(2);
    field.Laps(3);
    sys_FrameTimer::SetTime(1.0f);
    tv_LapHistoryCaption c(&field, field.cars[0], field.cars[1]);
    EXPECT_EQ(c.LabelLap(), 2);
    auto labels = [&c](int n) {
      std::string all;
      for (int r = 0; r < 3; ++r) {
        char label[64];
        c.Label(r, n, label, static_cast<int>(sizeof label));
        all += std::string(label) + "|";
      }
      return all;
    };
    EXPECT_EQ(labels(3), Formatted(148, 2) + "|" + Formatted(148, 1) + "||");
    EXPECT_EQ(labels(5), Formatted(148, 2) + "|" + Formatted(148, 1) + "|" + Formatted(148, 0) + "|");
    EXPECT_EQ(labels(1), "|||");
  });
}

// The running order pages: a 5 s title, then 12 s a page of six, done when the last
// page ends; rows are revealed one a second from 1 s into a page; the panel starts with
// the first page of cars.
TEST(TvCaption, StandingsPageThroughTheField) {
  RunHudMachine([] {
    Field field(22);
    field.Laps(31);
    sys_FrameTimer::SetTime(1.0f);
    tv_Director director(&field);
    director.NoteCarOfInterest(field.cars[20]);
    director.NoteCarOfInterest(field.cars[21]);
    sys_FrameTimer::SetTime(10.0f);
    director.Update();  // the table of cars by position
    director.MakeCaption(9);
    ASSERT_NE(director.Caption(), nullptr);
    auto* order = static_cast<tv_RunningOrderCaption*>(director.Caption());
    EXPECT_EQ(order->Count(), 20);
    EXPECT_EQ(order->Pages(), 4);
    EXPECT_EQ(order->Laps(), 30);
    tvtest::SceneCamera scene;
    cam_Manager::Get()->Add(&scene);
    cam_Manager::Get()->Select(&scene);
    auto frames = [](float from, float until, float dt) {
      for (float t = from; t < until; t += dt) tvtest::FrameAt(t);
    };
    frames(10.0f, 14.99f, 1.0f);
    EXPECT_EQ(order->Page(), 0);
    EXPECT_FALSE(order->Panel().Running());
    tvtest::FrameAt(15.01f);
    EXPECT_EQ(order->Page(), 1);
    EXPECT_TRUE(order->Panel().Running());
    frames(15.11f, 16.55f, 0.1f);  // 1.5 s into the page: slot 0 half revealed, the rest not yet
    EXPECT_NEAR(order->Reveal(0), 0.5f, 0.1f);
    EXPECT_EQ(order->Reveal(1), 0.0f);
    frames(16.75f, 22.8f, 0.25f);  // 7.5 s: all six revealed (slots without an entry too)
    for (int s = 0; s < 6; ++s) EXPECT_EQ(order->Reveal(s), 1.0f) << s;
    // Each page turns on the first frame past its 12 s; the fourth page of cars ends 53 s
    // after the caption was made.
    for (float turn : {27.02f, 39.03f, 51.04f}) tvtest::FrameAt(turn);
    EXPECT_EQ(order->Page(), 4);
    tvtest::FrameAt(62.98f);
    EXPECT_EQ(order->done, 0);
    tvtest::FrameAt(63.06f);
    EXPECT_EQ(order->done, 1);
    cam_Manager::Get()->Remove(&scene);

    // No running car: one page of cars with nothing on it. Seven: two pages.
    const struct {
      int retired, count, pages;
    } fields[] = {{22, 0, 1}, {15, 7, 2}};
    for (const auto& f : fields) {
      tv_Director fresh(&field);
      fresh.Update();
      for (int i = 0; i < f.retired; ++i) fresh.NoteCarOfInterest(field.cars[static_cast<std::size_t>(i)]);
      tv_RunningOrderCaption c(&fresh);
      EXPECT_EQ(c.Count(), f.count);
      EXPECT_EQ(c.Pages(), f.pages);
    }
  });
}

// The pit-stops caption's right column by stop count, the retirements' by the lap the car
// retired on; a retired car that leaves the race is no longer listed.
TEST(TvCaption, StopAndRetirementTexts) {
  RunHudMachine([] {
    Field field(4);
    field.Laps(6);
    sys_FrameTimer::SetTime(1.0f);
    tv_Director director(&field);
    director.Update();
    director.CountCarEvent(field.cars[1], 8000);
    director.CountCarEvent(field.cars[2], 8000);
    director.CountCarEvent(field.cars[2], 8000);
    director.CountCarEvent(field.cars[2], 8000);
    tv_PitStopsCaption stops(&director);
    char text[64];
    const std::string expected[] = {"", strings::TextUtf8(145, "us"), Formatted(150, 3), ""};
    for (int e = 0; e < 4; ++e) {
      stops.RightText(e, text, static_cast<int>(sizeof text));
      EXPECT_EQ(std::string(text), expected[e]) << e;
    }

    field.facts[field.cars[0]].lap = 1;
    field.facts[field.cars[3]].lap = 12;
    director.NoteCarOfInterest(field.cars[0]);
    director.NoteCarOfInterest(field.cars[3]);
    tv_RetirementsCaption retired(&director);
    EXPECT_EQ(retired.Count(), 2);
    retired.RightText(0, text, static_cast<int>(sizeof text));
    EXPECT_EQ(std::string(text), strings::TextUtf8(142, "us"));
    retired.RightText(1, text, static_cast<int>(sizeof text));
    EXPECT_EQ(std::string(text), Formatted(147, 12));
    director.ForgetCar(field.cars[0]);
    EXPECT_EQ(retired.EntryCar(0), field.cars[3]);
    EXPECT_EQ(retired.EntryCar(1), nullptr);
  });
}

// The director makes each kind with the cars it needs (a gap only between cars on the
// same lap) and drops a caption that lists a car leaving the race.
TEST(TvDirector, MakesTheTwoCarAndStandingsCaptions) {
  RunHudMachine([] {
    Field field(3);
    field.Laps(6);
    field.viewed = field.cars[1];
    sys_FrameTimer::SetTime(1.0f);
    tv_Director director(&field);
    sys_FrameTimer::SetTime(2.0f);
    director.Update();
    ASSERT_EQ(director.CarB(), field.cars[0]);
    for (int kind : {6, 7, 8, 9, 11, 12}) {
      director.MakeCaption(kind);
      EXPECT_NE(director.Caption(), nullptr) << kind;
      EXPECT_EQ(director.CaptionKind(), kind);
    }
    field.facts[field.cars[0]].lap = 7;
    director.MakeCaption(5);
    EXPECT_EQ(director.Caption(), nullptr);
    director.MakeCaption(9);
    director.ForgetCar(field.cars[2]);
    EXPECT_EQ(director.Caption(), nullptr);
  });
}
