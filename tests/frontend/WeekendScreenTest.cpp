// RACE WEEKEND and the standings pages: the rows left after each session, the laps and
// labels shown, the forecasts kept for a weekend, the hand-over and its questions, the
// season's last page and its reward, and the standings buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FrontEndPages.h"
#include "FrontEndTestMachine.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/system/SeasonTables.h"
#include "core/text/loc_StringTable.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/gadget/fe_TexturePack.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/runtime/fe_Screens.h"
#include "frontend/screens/fe_ScreenChamp.h"
#include "frontend/screens/fe_ScreenMain.h"
#include "frontend/screens/fe_ScreenOptions.h"
#include "frontend/screens/fe_ScreenPopup.h"
#include "frontend/screens/fe_ScreenRaceWeekend.h"
#include "frontend/screens/fe_SetupState.h"
#include "tools/frontend/FrontEndDisc.h"
#include "tools/strings/StringTableWriter.h"
#include "world/weather/wx_Profiles.h"

namespace {

void WithPages(const std::function<void()>& body) {
  // The world's start-up is not run on these machines.
  WithFrontEndPages(body, [] { wx_ProfilesForgetMachine(); });
}

// The weekend screen's frame after its question closed with this answer.
void Answer(int handlerAnswer, int (*handler)(int)) {
  g_PopupAnswer = handlerAnswer;
  g_ScreenHandler = handler;
  g_FeButtons = g_FePrevButtons = 0;
  handler(0);
}

std::string TextOf(fe_Gadget* g) {
  char buffer[128] = {};
  fe_SendMessage(g, FE_MSG_GET_TEXT, fe_Ptr(buffer));
  return buffer;
}

void EnterWeekend(int mode, int track, int word) {
  g_GameMode = mode;
  g_TrackIndex = track;
  g_WeekendWord = word;
  fe_SetScreen(fe_ScreenRaceWeekend, g_PageRaceWeekend);
}

TEST(WeekendScreen, TheRowsLeftAfterEachSessionAndWhereUpWraps) {
  struct Case {
    int mode, track, word;
    int first, rows, upFromFirst, wordAfter;
  } cases[] = {
      {4, 3, -1, 0, 10, 9, -1}, {4, 3, 3, 4, 10, 9, 3}, {4, 3, 5, 6, 10, 9, 5}, {4, 0, 5, 6, 9, 8, 5},
      {3, 3, 5, 6, 9, 8, 5},    {3, 3, 6, 8, 9, 8, 7},  {3, 3, 7, 8, 9, 8, 7},
      {4, 3, 12, 8, 10, 9, 12},  // a damaged word keeps the cursor on the rows
  };
  WithPages([&] {
    for (const Case& c : cases) {
      EnterWeekend(c.mode, c.track, c.word);
      EXPECT_EQ(fe_WeekendFirstRow(), c.first) << c.mode << "/" << c.word;
      EXPECT_EQ(fe_WeekendRowCount(), c.rows) << c.mode << "/" << c.word;
      EXPECT_EQ(g_WeekendSession, c.first);
      EXPECT_EQ(g_WeekendWord, c.wordAfter);
      for (int r = 0; r < c.first && r < kWeekendRows; ++r)
        EXPECT_EQ(fe_WeekendRowGadget(r, 0)->alpha >> 24, 64u) << "row " << r << " is greyed";
      HandlerPress(FE_BUTTON_UP);
      EXPECT_EQ(g_WeekendSession, c.upFromFirst) << c.mode << "/" << c.word;
      HandlerPress(FE_BUTTON_DOWN);
      EXPECT_EQ(g_WeekendSession, c.first);
    }
  });
}

TEST(WeekendScreen, RaceLapsAndTheDayLabelFollowTheTrackAndTheSetting) {
  EXPECT_EQ(fe_WeekendRaceLaps(0, 0), 5);
  EXPECT_EQ(fe_WeekendRaceLaps(0, 3), 58);
  EXPECT_EQ(fe_WeekendRaceLaps(0, 7), 58);
  EXPECT_EQ(fe_WeekendRaceLaps(6, 1), 19);
  EXPECT_EQ(fe_WeekendRaceLaps(13, 2), 22);
  WithPages([] {
    g_Options.raceLength = 0;
    EnterWeekend(3, 0, -1);
    EXPECT_EQ(TextOf(fe_WeekendRowGadget(6, 1)), "5");
    EXPECT_EQ(TextOf(fe_WeekendRowGadget(2, 1)), "45");
    EXPECT_EQ(TextOf(fe_WeekendDayLabel(0)), strings::TextUtf8(488, "en"));
    g_WeekendWeatherMade = 0;
    EnterWeekend(3, 6, -1);
    EXPECT_EQ(TextOf(fe_WeekendDayLabel(0)), strings::TextUtf8(487, "en"));
  });
}

TEST(WeekendScreen, TheForecastIsDrawnOncePerWeekend) {
  WithPages([] {
    EnterWeekend(4, 2, -1);
    const auto first = wx_GetProfiles()->steps[6];
    ASSERT_FALSE(first.empty());
    HandlerPress(FE_BUTTON_CROSS);  // free practice 1 is handed over
    EnterWeekend(4, 2, 0);
    const auto again = wx_GetProfiles()->steps[6];
    ASSERT_EQ(again.size(), first.size());
    EXPECT_EQ(std::memcmp(again.data(), first.data(), first.size() * sizeof(wx_Step)), 0);
    // Quitting ends the weekend: the next one draws new weather.
    g_WeekendSession = 8;
    g_FeButtons = 0;
    HandlerPress(FE_BUTTON_CROSS);  // a session was run: the quit is asked
    Answer(1, fe_ScreenRaceWeekend);
    EXPECT_EQ(g_WeekendWeatherMade, 0);
    EnterWeekend(4, 2, -1);
    const auto next = wx_GetProfiles()->steps[6];
    EXPECT_TRUE(next.size() != first.size() ||
                std::memcmp(next.data(), first.data(), first.size() * sizeof(wx_Step)) != 0);
  });
}

TEST(WeekendScreen, SessionsAreHandedOverAndTheRaceAsksItsQuestions) {
  WithPages([] {
    // Practice 1: handed over at once, starting in the garage.
    g_ChampSessions = 0;
    EnterWeekend(4, 2, -1);
    g_FeRunning = 1;
    HandlerPress(FE_BUTTON_CROSS);
    EXPECT_EQ(g_WeekendSession, 0);
    EXPECT_EQ(g_WeekendWord, 0);
    EXPECT_EQ(g_GarageBeforeRace, 1);
    EXPECT_EQ(g_WeekendStarted, 1);
    EXPECT_EQ(g_ChampSessions, 1);
    EXPECT_EQ(g_FeRunning, 0);
    EXPECT_EQ(g_ScreenHandler, nullptr);
    // The race without qualifying: two questions, then the race without the garage.
    EnterWeekend(4, 2, 0);
    g_WeekendSession = 6;
    g_FeRunning = 1;
    HandlerPress(FE_BUTTON_CROSS);
    EXPECT_EQ(g_WeekendPopup, 3);
    Answer(1, fe_ScreenRaceWeekend);
    EXPECT_EQ(g_WeekendPopup, 2);
    Answer(0, fe_ScreenRaceWeekend);
    EXPECT_EQ(g_WeekendPopup, 0);
    EXPECT_EQ(g_WeekendWord, 6);
    EXPECT_EQ(g_GarageBeforeRace, 0);
    EXPECT_EQ(g_FeRunning, 0);
    // The warm-up without qualifying, declined: nothing is handed over.
    EnterWeekend(4, 2, 3);
    g_WeekendSession = 5;
    g_FeRunning = 1;
    HandlerPress(FE_BUTTON_CROSS);
    EXPECT_EQ(g_WeekendPopup, 4);
    Answer(0, fe_ScreenRaceWeekend);
    EXPECT_EQ(g_FeRunning, 1);
    EXPECT_EQ(g_WeekendWord, 3);
  });
}

TEST(WeekendScreen, QuittingNeedsAQuestionOnlyOnceASessionRan) {
  WithPages([] {
    for (const int started : {0, 1}) {
      g_WeekendStarted = started;
      EnterWeekend(4, 2, started ? 1 : -1);
      g_WeekendSession = 8;
      HandlerPress(FE_BUTTON_CROSS);
      if (started) {
        EXPECT_EQ(g_WeekendPopup, 1);
        Answer(1, fe_ScreenRaceWeekend);
      }
      EXPECT_EQ(g_ScreenRoot, g_PageMain);
      EXPECT_EQ(g_WeekendWord, -1);
      EXPECT_EQ(g_WeekendSession, -1);
      EXPECT_EQ(g_MainMenuActive, 1);
    }
    // Mode 3 after the race: only the quit row, which quits at once.
    g_WeekendStarted = 1;
    EnterWeekend(3, 2, 6);
    EXPECT_EQ(g_WeekendSession, 8);
    HandlerPress(FE_BUTTON_CROSS);
    HandlerFrame(0);
    EXPECT_EQ(g_ScreenRoot, g_PageMain);
  });
}

TEST(WeekendScreen, ASeasonWonSetsTheRewardBitOfItsSkillLevel) {
  WithPages([] {
    g_Region = 0;
    g_PlayerDriver = 5;
    g_DriverStandings[0] = {5, 80};
    g_SaveCardPort = 255;
    // Without a card the last-saved copy holds the values the program started with.
    ASSERT_EQ(g_OptionsLastSaved.skillLevel, 0);
    ASSERT_EQ(g_OptionsLastSaved.unlockBits, 1);
    g_Options.skillLevel = 2;
    g_Options.unlockBits = 1;
    g_GameMode = 4;
    fe_SetScreen(fe_ScreenRaceWeekend2, g_PageSeasonEnd);
    EXPECT_EQ(g_ChampScreenWord, 1);
    EXPECT_EQ(g_Options.unlockBits, 1 | 8);
    EXPECT_EQ(g_Options.skillLevel, 0);  // the card's settings are in force now
    EXPECT_EQ(TextOf(fe_SeasonEndLine(0)), strings::TextUtf8(859, "en"));
    // Exit: the card sub-page asks for a slot (no card chosen); going on without saving
    // leaves the season with the reward kept.
    HandlerPress(FE_BUTTON_CROSS);
    HandlerFrame(0);
    HandlerPress(FE_BUTTON_DOWN);
    HandlerPress(FE_BUTTON_DOWN);
    HandlerPress(FE_BUTTON_CROSS);  // go on without saving: a last notice
    Answer(1, fe_ScreenRaceWeekend2);
    EXPECT_EQ(g_ScreenRoot, g_PageMain);
    EXPECT_EQ(g_Options.skillLevel, 2);
    EXPECT_EQ(g_Options.unlockBits, 1 | 8);
    EXPECT_EQ(g_OptionsLastSaved.unlockBits, 1 | 8);
    EXPECT_EQ(g_ChampScreenWord, 0);
    EXPECT_EQ(g_WeekendWord, -1);
    // Losing it shows the other lines and sets nothing.
    g_DriverStandings[0] = {7, 80};
    g_Options.unlockBits = 1;
    fe_SetScreen(fe_ScreenRaceWeekend2, g_PageSeasonEnd);
    EXPECT_EQ(TextOf(fe_SeasonEndLine(0)), strings::TextUtf8(856, "en"));
    EXPECT_EQ(g_Options.unlockBits & ~1, g_OptionsLastSaved.unlockBits & ~1);
  });
}

TEST(WeekendScreen, InJapanTrackSeventeenOpensTheSeasonsLastPage) {
  WithPages([] {
    g_Region = 2;
    EnterWeekend(4, 17, -1);
    EXPECT_EQ(g_ScreenHandler, fe_ScreenRaceWeekend2);
    EXPECT_EQ(g_ScreenRoot, g_PageSeasonEnd);
  });
}

TEST(StandingsPages, ButtonsSkipTheOwnPageAndTheListsOpenOnThePlayer) {
  WithPages([] {
    g_GameMode = 4;
    g_PlayerDriver = 9;
    for (int i = 0; i < 22; ++i) g_DriverStandings[i] = {(i + 6) % 22, 50 - i};  // driver 9 is row 3
    g_DriverStandings[15] = {99, 0};                                                // a damaged row
    for (int i = 0; i < 11; ++i) g_TeamStandings[i] = {10 - i, 30 - i};             // team 4 is row 6
    fe_SetScreen(fe_ScreenDriverChamp, g_PageDriverChamp);
    EXPECT_EQ(fe_DriverChampSelected(), 3);
    fe_SetScreen(fe_ScreenConstructorChamp, g_PageConstructorChamp);
    EXPECT_EQ(fe_ConstructorChampSelected(), 6);
    // From the weekend's buttons: RESULTS opens on button 1; Left goes to button 3.
    g_ChampScreenWord = 0;
    g_WeekendSession = 9;
    fe_SetScreen(fe_ScreenResults, g_PageResults);
    EXPECT_EQ(g_ChampButton, 1);
    HandlerPress(FE_BUTTON_LEFT);
    EXPECT_EQ(g_ChampButton, 3);
    HandlerPress(FE_BUTTON_RIGHT);
    EXPECT_EQ(g_ChampButton, 1);
    HandlerPress(FE_BUTTON_CROSS);
    EXPECT_EQ(g_ScreenHandler, fe_ScreenDriverChamp);
    HandlerPress(FE_BUTTON_LEFT);  // drivers: 0, 2, 3
    EXPECT_EQ(g_ChampButton, 3);
    HandlerPress(FE_BUTTON_CROSS);
    EXPECT_EQ(g_ScreenHandler, fe_ScreenRaceWeekend);
  });
}

TEST(StandingsPages, ResultsShowTheLastRacesTopSixWithTheLanguagesPlaceLabels) {
  WithPages([] {
    const int top6[6] = {4, 0, 21, 7, 50, 3};  // one damaged entry
    std::memcpy(g_LastRaceTop6, top6, sizeof top6);
    g_WeekendSession = 9;
    for (const int language : {0, 3}) {
      g_Options.language = language;
      fe_SetScreen(fe_ScreenResults, g_PageResults);
      HandlerFrame(0);
      EXPECT_EQ(TextOf(fe_ResultsText(0, 0, 1)), language == 3 ? std::string("2\xB0") : std::string("2."));
    }
    // The roster's display names, not the description files' names.
    EXPECT_EQ(TextOf(fe_ResultsText(0, 1, 0)), g_DriverDisplayNames[4]);
    EXPECT_EQ(TextOf(fe_ResultsText(1, 1, 2)), g_TeamDisplayNames[10]);
    EXPECT_EQ(TextOf(fe_ResultsText(0, 1, 4)), "");
    EXPECT_EQ(TextOf(fe_ResultsText(0, 2, 0)), "10");
    EXPECT_EQ(fe_ResultsText(1, 2, 5)->x, 461);
  });
}

int s_KeepCalls[4];
int s_KeepCount = 0;
void RecordKeep(int keep) {
  if (s_KeepCount < 4) s_KeepCalls[s_KeepCount] = keep;
  ++s_KeepCount;
}

TEST(StartScreen, TheFirstScreenFollowsTheWeekendWordTheSessionAndTheSeason) {
  struct Case {
    int mode, word, session, seasonTrack, sessions;
    int screen, wordAfter, seasonTrackAfter;
  } cases[] = {
      {0, -1, -1, 0, 0, FE_SCREEN_MAIN, -1, 0},
      {0, 6, 6, 0, 0, FE_SCREEN_MAIN, -1, 0},
      {3, 2, 2, 0, 0, FE_SCREEN_RACE_WEEKEND, 2, 0},
      {3, 4, 4, 0, 0, FE_SCREEN_QR_GRID, 4, 0},        // after qualifying: its grid
      {4, 4, 4, 3, 5, FE_SCREEN_QR_GRID, 4, 3},
      {4, 4, 0, 3, 1, FE_SCREEN_RACE_WEEKEND, 4, 3},   // a loaded slot sets session 0
      {3, 6, 6, 0, 0, FE_SCREEN_RACE_WEEKEND, 7, 0},   // only quitting is left
      {4, 6, 6, 3, 7, FE_SCREEN_SHOW_TRACK, -1, 4},    // the season's next track
      {4, -1, 0, 5, 1, FE_SCREEN_SHOW_TRACK, -1, 5},   // a season loaded between weekends
      {4, 6, 6, 16, 9, FE_SCREEN_SEASON_END, -1, 17},
      {4, -1, -1, 17, 0, FE_SCREEN_SEASON_END, -1, 17},
      {4, -1, -1, 0, 0, FE_SCREEN_MAIN, -1, 0},
  };
  g_FeKeepSetupHook = RecordKeep;
  WithPages([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " word " << c.word << " session " << c.session);
      g_GameMode = c.mode;
      g_WeekendWord = c.word;
      g_WeekendSession = c.session;
      g_ModeTrack[4] = c.seasonTrack;
      g_ChampSessions = c.sessions;
      g_MainMenuActive = 0;
      g_QuickRaceWord = 0;
      g_SeasonSeed = -1;
      for (int i = 0; i < 22; ++i) {
        g_SeasonDrivers[i] = i;
        g_GridOrder[i] = 21 - i;
      }
      s_KeepCount = 0;
      fe_ChooseStartScreen();
      EXPECT_EQ(fe_CurrentScreenId(), c.screen);
      EXPECT_EQ(g_WeekendWord, c.wordAfter);
      EXPECT_EQ(g_ModeTrack[4], c.seasonTrackAfter);
      // Only the end of a season's race drops the kept garage set-up and keeps again.
      if (c.mode == 4 && c.word == 6) {
        ASSERT_EQ(s_KeepCount, 2);
        EXPECT_EQ(s_KeepCalls[0], 0);
        EXPECT_EQ(s_KeepCalls[1], 1);
      } else {
        EXPECT_EQ(s_KeepCount, 0);
      }
      if (c.screen == FE_SCREEN_MAIN) {
        EXPECT_EQ(g_MainMenuActive, 1);
        EXPECT_GE(g_SeasonSeed, 0);
        EXPECT_LT(g_SeasonSeed, 1 << 14);
      }
      if (c.screen == FE_SCREEN_SHOW_TRACK) {
        EXPECT_EQ(g_TrackIndex, c.seasonTrackAfter);
      }
      // The grid page shows qualifying's order read-only; elsewhere the entrants stay.
      EXPECT_EQ(g_QuickRaceWord, c.screen == FE_SCREEN_QR_GRID ? 1 : 0);
      EXPECT_EQ(g_SeasonDrivers[0], c.screen == FE_SCREEN_QR_GRID ? 21 : 0);
    }
    // A damaged qualifying order (a driver twice) leaves the entrants' order whole.
    g_GameMode = 3;
    g_WeekendWord = g_WeekendSession = 4;
    for (int i = 0; i < 22; ++i) g_SeasonDrivers[i] = g_GridOrder[i] = i;
    g_GridOrder[5] = 4;
    fe_ChooseStartScreen();
    EXPECT_EQ(fe_CurrentScreenId(), FE_SCREEN_QR_GRID);
    for (int i = 0; i < 22; ++i) EXPECT_EQ(g_SeasonDrivers[i], i);
  });
  g_FeKeepSetupHook = nullptr;
}

}  // namespace
