// The screens from MAIN to a chosen race, driven by button masks injected frame by
// frame: the navigation rows as tables (the screen reached and the settings left), the
// dial's angles and clamps, TEAMSELECT's two-player rules, ENTER NAME's typing and key
// repeat, TRACK SELECT's wrap and Back, QR GRID's moves at the list ends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FrontEndPages.h"
#include "FrontEndTestMachine.h"
#include "core/input/inp_PadManager.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/system/SeasonTables.h"
#include "core/system/SessionSettings.h"
#include "core/text/loc_StringTable.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/gadget/fe_TexturePack.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/runtime/fe_Screens.h"
#include "frontend/screens/fe_ScreenMain.h"
#include "frontend/screens/fe_ScreenQrGrid.h"
#include "frontend/screens/fe_ScreenRace.h"
#include "frontend/screens/fe_ScreenTeamSelect.h"
#include "frontend/screens/fe_ScreenTrackSelect.h"
#include "frontend/screens/fe_SetupState.h"
#include "tools/frontend/FrontEndDisc.h"
#include "tools/strings/StringTableWriter.h"

namespace {

constexpr u32 kLeft = FE_BUTTON_LEFT, kRight = FE_BUTTON_RIGHT, kUp = FE_BUTTON_UP, kDown = FE_BUTTON_DOWN;
constexpr u32 kCross = FE_BUTTON_CROSS, kCircle = FE_BUTTON_CIRCLE, kTriangle = FE_BUTTON_TRIANGLE;

// One front-end frame of the screen logic with the mask held: the handler, then the
// main menu's update, as the tick runs them.
void Frame(u32 mask) {
  g_FePrevButtons = g_FeButtons;
  g_FeButtons = mask;
  if (g_ScreenHandler) {
    const fe_ScreenHandler handler = g_ScreenHandler;
    handler(0);
    if (g_ScreenHandler != handler) g_FePrevButtons = g_FeButtons;
  }
  fe_UpdateMainMenu();
}

// A press: one frame held, one released.
void Press(u32 mask) {
  Frame(mask);
  Frame(0);
}

bool s_InMachine = false;

// Builds every page in a region with pads in ports 0 and 1; body runs on MAIN. Inside
// a machine of the same region the body runs at once.
void OnPages(int region, const std::function<void()>& body) {
  if (s_InMachine && g_Region == region) {
    body();
    return;
  }
  RunFrontEnd(
      FrontEndTestDisc(),
      [&] {
        g_Region = region;
        fe_ResetTextureMemory();
        loc_StringTable::Get()->LoadFile(region == 2 ? "Resource\\LanguageJ.txt" : "Resource\\Languages.txt");
        ASSERT_EQ(FEGFont::Init(), 1);
        ASSERT_EQ(fe_LoadTexturePack(), 1);
        const char* failed = nullptr;
        ASSERT_EQ(fe_BuildPages(&failed), 1) << failed;
        // Both pads answer the controller check once their ports are open.
        inp_PadManager* pads = inp_PadManager::Get();
        bool ready[2] = {false, false};
        for (int i = 0; i < 2000 && !(ready[0] && ready[1]); ++i)
          for (int port = 0; port < 2; ++port) ready[port] = ready[port] || pads->Update(port) == 1;
        ASSERT_TRUE(ready[0] && ready[1]);
        s_InMachine = true;
        body();
        s_InMachine = false;
        fe_ReleasePages();
        fe_FreeFonts();
        fe_UnloadTexturePack();
      },
      "0 pad 0 attach 7\n0 pad 1 attach 7\n");
}

int Screen() { return fe_CurrentScreenId(); }
bool OnMain() { return g_ScreenRoot == g_PageMain && !g_ScreenHandler; }

// Opens a screen as its predecessor would.
void Open(int id) { ASSERT_EQ(fe_GoToScreen(id), 1); }

}  // namespace

static void EveryPageIsBuiltWithItsPictures(int region) {
  {
    OnPages(region, [] {
      for (fe_Gadget* page : {g_PageRace, g_PageNumPlayers, g_PageQuickLaps, g_PageTimeAttackLaps, g_PageQuickRace,
                              g_PageSelectMode, g_PageSelectCar, g_PageTeamSelect, g_PageEnterName,
                              g_PageTrackSelect, g_PageShowTrack, g_PageQrGrid}) {
        ASSERT_NE(page, nullptr);
        // Every sprite of the page found its picture on the disc.
        for (fe_Gadget* g = page->child; g; g = g->sibling) {
          if (g->type->id != FE_KIND_SPRITE) continue;
          EXPECT_NE(static_cast<fe_GadgetSprite*>(g)->frames.shown, nullptr)
              << fe_PageName(page) << " sprite at " << g->x << ", " << g->y;
        }
      }
      EXPECT_TRUE(OnMain());
      EXPECT_EQ(g_MainMenuActive, 1);
    });
  }
}

static void TheRingWrapsAndOpensItsScreens(int region) {
  struct Case {
    int region;
    int racePosition, quickRacePosition;
  };
  const Case cases[3] = {Case{0, 3, 2}, Case{1, 3, 2}, Case{2, 2, 1}};
  {
    const Case& c = cases[region];
    OnPages(c.region, [&] {
      g_RingCursor = 0;
      Press(kLeft);
      EXPECT_EQ(g_RingCursor, 5);
      // The current item's caption stands over the foot's band: no band comes before it
      // in the page's chain, where earlier children are drawn later, on top.
      fe_Gadget* caption = g_PageMain->child;
      for (; caption && !(caption->x == 35 && caption->y == 395); caption = caption->sibling) {
        EXPECT_NE(caption->type->id, FE_KIND_FLAG);
      }
      ASSERT_NE(caption, nullptr);
      ASSERT_EQ(caption->type->id, FE_KIND_TEXT);
      EXPECT_EQ(std::u16string(static_cast<fe_GadgetText*>(caption)->text),
                std::u16string(loc_StringTable::Get()->GetString(fe_RingCaption(5))));
      Press(kRight);
      EXPECT_EQ(g_RingCursor, 0);
      // Quick load searches the cards; its way back to MAIN is its own.
      Press(kCross);
      EXPECT_EQ(Screen(), FE_SCREEN_QUICKLOAD);
      EXPECT_EQ(g_MainMenuActive, 0);
      fe_GoToScreen(FE_SCREEN_MAIN);
      EXPECT_TRUE(OnMain());
      g_RingCursor = c.racePosition;
      Press(kCross);
      EXPECT_EQ(Screen(), FE_SCREEN_RACE);
      EXPECT_EQ(g_MainMenuActive, 0);
      Press(kTriangle);
      EXPECT_TRUE(OnMain());
      EXPECT_EQ(g_MainMenuActive, 1);
      g_RingCursor = c.quickRacePosition;
      // Circle accepts only in Japan.
      Press(kCircle);
      EXPECT_EQ(Screen(), c.region == 2 ? FE_SCREEN_NUM_PLAYERS : FE_SCREEN_MAIN);
      if (c.region != 2) Press(kCross);
      EXPECT_EQ(Screen(), FE_SCREEN_NUM_PLAYERS);
      EXPECT_EQ(g_GameMode, 5);
    });
  }
}

static void TheRaceRowSetsEachModeAndItsNextScreen() {
  struct Row {
    int position;
    int mode;
    int screen;
  };
  const Row rows[] = {{0, 2, FE_SCREEN_TEAMSELECT},
                      {1, 3, FE_SCREEN_TEAMSELECT},
                      {2, 4, FE_SCREEN_TEAMSELECT},
                      {3, 1, FE_SCREEN_TEAMSELECT},
                      {4, 0, FE_SCREEN_TRACK_SELECT}};
  OnPages(0, [&] {
    for (const Row& row : rows) {
      g_RaceCursor = 0;
      Open(FE_SCREEN_RACE);
      EXPECT_EQ(g_GameMode, 0);  // the row's cursor while RACE shows
      for (int i = 0; i < row.position; ++i) Press(kRight);
      g_ModeTrack[4] = 9;
      g_DriverStandings[0] = {5, 40};
      g_SetupPlayer = 3;
      Press(kCross);
      EXPECT_EQ(Screen(), row.screen) << row.position;
      EXPECT_EQ(g_GameMode, row.mode) << row.position;
      EXPECT_EQ(g_RaceCursor, row.position);
      // A new season starts on the first track; a weekend or season drops the standings.
      EXPECT_EQ(g_ModeTrack[4], row.position == 2 ? 0 : 9);
      EXPECT_EQ(g_DriverStandings[0].points, row.position == 1 || row.position == 2 ? 0 : 40);
      if (row.position < 4) {
        EXPECT_EQ(g_SetupPlayer, 0);
      }
    }
    // RACE opens on the last confirmed position; Left on 0 goes round to 4.
    g_RaceCursor = 0;
    Open(FE_SCREEN_RACE);
    Press(kLeft);
    EXPECT_EQ(g_GameMode, 4);
    // Circle does not confirm outside Japan.
    Press(kCircle);
    EXPECT_EQ(Screen(), FE_SCREEN_RACE);
  });
}

static void TheDialCountsPlayersAndLapsWithinTheirLimits() {
  OnPages(0, [] {
    const int* angles = fe_DialAngles();
    EXPECT_EQ(angles[0], 0);
    EXPECT_EQ(angles[1], 360);
    EXPECT_EQ(angles[2], 540);
    EXPECT_EQ(angles[3], 720);    // three players: 720, 840, 960
    EXPECT_EQ(angles[5], 960);
    EXPECT_EQ(angles[kDialAngles - 1], 15 * 360 + 15 * 360 / 16);
    // A quick race entered with 5 players shows 1; Right stops at 2.
    g_GameMode = 5;
    g_NumPlayers = 5;
    Open(FE_SCREEN_NUM_PLAYERS);
    EXPECT_EQ(g_NumPlayers, 1);
    for (int i = 0; i < 3; ++i) Press(kRight);
    EXPECT_EQ(g_NumPlayers, 2);
    // A time attack goes up to 16, and the dial settles on 16 x 360 - 1.
    g_GameMode = 1;
    for (int i = 0; i < 20; ++i) Press(kRight);
    EXPECT_EQ(g_NumPlayers, 16);
    for (int i = 0; i < 300; ++i) Frame(0);
    EXPECT_EQ(fe_DialAngle(), 15 * 360 + 359);
    // Sixteen dots, each turning about its pivot on the ellipse (a rotated sprite's
    // position is its pivot's); the rest parked off the page.
    int dots = 0;
    for (fe_Gadget* g = g_PageNumPlayers->child; g; g = g->sibling) {
      if (g->type->id != FE_KIND_SPRITE || !(g->flags & FE_GADGET_ROTATED) || g->x >= 512) continue;
      ++dots;
      const double u = (g->x - 256) / 56.25, v = (g->y - 256) / 75.0;
      EXPECT_NEAR(u * u + v * v, 1.0, 0.05) << g->x << ", " << g->y;
    }
    EXPECT_EQ(dots, 16);
    for (int i = 0; i < 20; ++i) Press(kLeft);
    EXPECT_EQ(g_NumPlayers, 1);
    // The quick race's laps: below 3 shows 3 and reaches the options at once.
    g_QuickRaceLaps = 1;
    g_Options.quickRaceLaps = 0;
    Open(FE_SCREEN_NUM_LAPS_QR);
    Frame(0);
    EXPECT_EQ(g_QuickRaceLaps, 3);
    EXPECT_EQ(g_Options.quickRaceLaps, 3);
    for (int i = 0; i < 10; ++i) Press(kRight);
    EXPECT_EQ(g_QuickRaceLaps, 10);
    EXPECT_EQ(g_Options.quickRaceLaps, 10);
    // The time attack's laps per player: 1-3.
    g_TimeAttackSetting = 2;
    Open(FE_SCREEN_NUM_LAPS_TA);
    for (int i = 0; i < 4; ++i) Press(kRight);
    EXPECT_EQ(g_TimeAttackSetting, 3);
    for (int i = 0; i < 4; ++i) Press(kLeft);
    EXPECT_EQ(g_TimeAttackSetting, 1);
  });
}

static void TheCountAndLapPagesLeadOnByModeAndPlayers() {
  struct Row {
    int screen;
    int mode;
    int players;
    int setupPlayer;
    u32 button;
    int next;
  };
  const Row rows[] = {
      {FE_SCREEN_NUM_PLAYERS, 5, 2, 0, kCross, FE_SCREEN_NUM_LAPS_QR},
      {FE_SCREEN_NUM_PLAYERS, 1, 1, 0, kCross, FE_SCREEN_ENTER_NAME},
      {FE_SCREEN_NUM_PLAYERS, 1, 3, 0, kCross, FE_SCREEN_NUM_LAPS_TA},
      {FE_SCREEN_NUM_PLAYERS, 5, 1, 0, kTriangle, FE_SCREEN_MAIN},
      {FE_SCREEN_NUM_PLAYERS, 1, 1, 0, kTriangle, FE_SCREEN_TEAMSELECT},
      {FE_SCREEN_NUM_LAPS_QR, 5, 1, 0, kCross, FE_SCREEN_TEAMSELECT},
      {FE_SCREEN_NUM_LAPS_QR, 5, 1, 0, kTriangle, FE_SCREEN_NUM_PLAYERS},
      {FE_SCREEN_NUM_LAPS_TA, 1, 3, 0, kCross, FE_SCREEN_ENTER_NAME},
      {FE_SCREEN_NUM_LAPS_TA, 1, 3, 2, kCross, FE_SCREEN_NUM_LAPS_TA},
      {FE_SCREEN_NUM_LAPS_TA, 1, 3, 0, kTriangle, FE_SCREEN_NUM_PLAYERS},
      {FE_SCREEN_NUM_LAPS_TA, 1, 1, 0, kTriangle, FE_SCREEN_TEAMSELECT},
  };
  OnPages(0, [&] {
    for (const Row& row : rows) {
      g_GameMode = row.mode;
      g_NumPlayers = row.players;
      Open(row.screen);
      g_SetupPlayer = row.setupPlayer;
      g_TimeAttackSetting = 2;
      Press(row.button);
      const int reached = OnMain() ? FE_SCREEN_MAIN : Screen();
      EXPECT_EQ(reached, row.next) << "from " << row.screen << " mode " << row.mode << " players " << row.players;
      if (row.screen == FE_SCREEN_NUM_PLAYERS && row.button == kTriangle) {
        EXPECT_EQ(g_TimeAttackSetting, 3);
      }
    }
  });
}

static void ATwoPlayerQuickRaceOffersTwoSeatsOfFourTeams() {
  OnPages(0, [] {
    g_GameMode = 5;
    g_NumPlayers = 2;
    g_SetupPlayer = 0;
    Open(FE_SCREEN_TEAMSELECT);
    EXPECT_EQ(g_PlayerDriver, 14);
    Frame(0);  // the portraits come to rest
    // Up and Down visit teams 3, 4, 6 and 7 only, round the ends.
    std::vector<int> teams;
    for (int i = 0; i < 5; ++i) {
      Press(kDown);
      for (int f = 0; f < 30; ++f) Frame(0);  // the car cross-fade and portraits settle
      teams.push_back(g_TeamCursor);
    }
    EXPECT_EQ(teams, (std::vector<int>{3, 4, 6, 7, 3}));
    Press(kUp);
    for (int f = 0; f < 30; ++f) Frame(0);
    EXPECT_EQ(g_TeamCursor, 7);
    Press(kDown);
    for (int f = 0; f < 30; ++f) Frame(0);
    EXPECT_EQ(g_PlayerDriver, 6);
    // Back on team 7, seat 0: driver 14 for player 1.
    Press(kUp);
    for (int f = 0; f < 30; ++f) Frame(0);
    EXPECT_EQ(g_PlayerDriver, 14);
    Press(kCross);
    EXPECT_EQ(g_HumanDrivers[0], 14);
    EXPECT_EQ(Screen(), FE_SCREEN_TEAMSELECT);
    EXPECT_EQ(g_SetupPlayer, 1);
    // Player 2 starts on 15 and cannot take seat 0.
    EXPECT_EQ(g_PlayerDriver, 15);
    for (int f = 0; f < 30; ++f) Frame(0);
    Press(kLeft);
    EXPECT_EQ(g_PlayerDriver, 15);
    Press(kCross);
    EXPECT_EQ(g_HumanDrivers[1], 15);
    EXPECT_EQ(Screen(), FE_SCREEN_TRACK_SELECT);
  });
}

// The team list at rest (its highlighted name in the title font) stands clear of the
// portraits, which are drawn over it: for every team and either seat, no row's text, as
// wide as its font draws it, reaches under a portrait beside it.
static void TheTeamListStandsClearOfThePortraits() {
  OnPages(0, [] {
    g_GameMode = 3;
    g_HumanDrivers[0] = 0;
    g_SetupPlayer = 0;
    Open(FE_SCREEN_TEAMSELECT);
    const auto settle = [] {
      for (int f = 0; f < 120 && !fe_TeamSelectStill(); ++f) Frame(0);
      for (int f = 0; f < 40; ++f) Frame(0);  // the car's cross-fade and the list's glide
    };
    int rowsSeen = 0;
    for (int team = 0; team < 11; ++team) {
      for (u32 seat : {kRight, kLeft}) {
        Press(seat);
        settle();
        // The portraits: the page's sprites above the badge; the list: its texts left
        // of them, below the title and the mode line.
        std::vector<const fe_Gadget*> portraits;
        std::vector<const fe_GadgetText*> rows;
        for (const fe_Gadget* g = g_PageTeamSelect->child; g != nullptr; g = g->sibling) {
          if (g->type->id == FE_KIND_SPRITE && g->y < 300) portraits.push_back(g);
          const auto* text = static_cast<const fe_GadgetText*>(g);
          if (g->type->id == FE_KIND_TEXT && g->x < 100 && g->y > 80 && text->text[0] != 0) rows.push_back(text);
        }
        ASSERT_EQ(portraits.size(), 2u);
        for (const fe_GadgetText* row : rows) {
          int width = 0, height = 0;
          fe_MeasureText(row->text, row->font, &width, &height);
          for (const fe_Gadget* p : portraits) {
            const bool beside = row->y < p->y + p->height && row->y + height > p->y;
            EXPECT_FALSE(beside && row->x + width > p->x)
                << "team " << g_TeamCursor << " seat " << (g_PlayerDriver & 1) << ": a row at y " << row->y
                << " ends at x " << row->x + width << ", a portrait starts at x " << p->x;
          }
          ++rowsSeen;
        }
      }
      Press(kDown);
      settle();
    }
    EXPECT_GT(rowsSeen, 22 * 5) << "the list's rows were found";
  });
}

static void ASeatChangeWaitsForThePortraitsAndStaysInTheTeam() {
  OnPages(0, [] {
    g_GameMode = 3;
    g_HumanDrivers[0] = 20;
    g_SetupPlayer = 0;
    Open(FE_SCREEN_TEAMSELECT);
    Frame(0);
    Press(kLeft);  // seat 0 already
    EXPECT_EQ(g_PlayerDriver, 20);
    Press(kRight);
    EXPECT_EQ(g_PlayerDriver, 21);
    EXPECT_EQ(fe_TeamSelectStill(), 0);
    Press(kLeft);  // refused while the portraits move
    EXPECT_EQ(g_PlayerDriver, 21);
    for (int f = 0; f < 120 && !fe_TeamSelectStill(); ++f) Frame(0);
    EXPECT_EQ(fe_TeamSelectStill(), 1);
    Press(kRight);  // seat 1 already
    EXPECT_EQ(g_PlayerDriver, 21);
    // All 11 teams, wrapping: Down on the last team goes to the first.
    Press(kDown);
    for (int f = 0; f < 30; ++f) Frame(0);
    EXPECT_EQ(g_TeamCursor, 0);
    EXPECT_EQ(g_PlayerDriver, 1);
    // A loaded driver index outside the roster starts on driver 0.
    g_HumanDrivers[0] = 40;
    Open(FE_SCREEN_TEAMSELECT);
    EXPECT_EQ(g_PlayerDriver, 0);
  });
}

static void EnterNameTypesTenCharactersWithKeyRepeat() {
  OnPages(0, [] {
    g_GameMode = 1;
    g_NumPlayers = 1;
    g_SetupPlayer = 0;
    std::memset(g_PlayerNames, 0, sizeof g_PlayerNames);
    Open(FE_SCREEN_ENTER_NAME);
    EXPECT_EQ(fe_EnterNameColumn(), 7);
    EXPECT_EQ(fe_EnterNameRow(), 4);
    // Right held: a move at once, after 25 frames, then every 5, wrapping 7 -> 0.
    std::vector<int> moves;
    int column = fe_EnterNameColumn();
    for (int f = 0; f < 41; ++f) {
      Frame(kRight);
      if (fe_EnterNameColumn() != column) moves.push_back(f);
      column = fe_EnterNameColumn();
    }
    EXPECT_EQ(moves, (std::vector<int>{0, 25, 30, 35, 40}));
    Frame(0);
    // To A (0, 0): type it ten times; the cursor then jumps to the end cell.
    while (fe_EnterNameColumn() != 0) Press(kRight);
    while (fe_EnterNameRow() != 0) Press(kUp);
    for (int i = 0; i < 10; ++i) Press(kCross);
    EXPECT_EQ(fe_EnterNameLength(), 10);
    EXPECT_EQ(fe_EnterNameColumn(), 7);
    EXPECT_EQ(fe_EnterNameRow(), 4);
    EXPECT_EQ(static_cast<unsigned char>(fe_EnterNameBuffer()[10]), 0x8E);
    // Delete (6, 4), then the space (5, 4) -- a further cell at 10 would do nothing.
    Press(kLeft);
    Press(kCross);
    EXPECT_EQ(fe_EnterNameLength(), 9);
    Press(kLeft);
    Press(kCross);
    EXPECT_EQ(fe_EnterNameLength(), 10);
    EXPECT_EQ(fe_EnterNameColumn(), 7);
    Press(kLeft);
    Press(kLeft);
    Press(kCross);
    EXPECT_EQ(fe_EnterNameLength(), 10);
    // End: the name is stored and the time attack goes on to its track.
    Press(kRight);
    Press(kRight);
    Press(kCross);
    EXPECT_EQ(std::string(g_PlayerNames[0], 10), "AAAAAAAAA ");
    EXPECT_EQ(Screen(), FE_SCREEN_TRACK_SELECT);
    // Back on the track page returns to ENTER NAME, which starts on the stored name.
    Press(kTriangle);
    EXPECT_EQ(Screen(), FE_SCREEN_ENTER_NAME);
    EXPECT_EQ(fe_EnterNameLength(), 10);
  });
}

static void EnterNameStoresUnderscoresAsZeroAndHasTheSpanishGrid() {
  OnPages(0, [] {
    g_GameMode = 1;
    g_NumPlayers = 1;
    std::memset(g_PlayerNames, 0, sizeof g_PlayerNames);
    std::memcpy(g_PlayerNames[0], "AB", 2);
    Open(FE_SCREEN_ENTER_NAME);
    EXPECT_EQ(std::string(fe_EnterNameBuffer()), "AB________");
    Press(kCross);  // end
    EXPECT_EQ(std::string(g_PlayerNames[0], 10), std::string("AB\0\0\0\0\0\0\0\0", 10));
    g_Options.language = 4;
    EXPECT_EQ(fe_EnterNameCell(6, 1), 0xD1);
    EXPECT_EQ(fe_EnterNameCell(4, 4), '9');
    g_Options.language = 0;
    EXPECT_EQ(fe_EnterNameCell(4, 4), '.');
    EXPECT_EQ(fe_EnterNameCell(6, 4), 0);
    EXPECT_EQ(fe_EnterNameCell(7, 4), 0);
  });
}

static void TrackSelectWrapsAndBackKeepsTheConfirmedTrack() {
  OnPages(0, [] {
    g_GameMode = 0;
    g_ModeTrack[0] = 0;
    Open(FE_SCREEN_TRACK_SELECT);
    Press(kUp);
    EXPECT_EQ(g_TrackIndex, 16);
    Press(kDown);
    EXPECT_EQ(g_TrackIndex, 0);
    Press(kDown);
    Press(kDown);
    EXPECT_EQ(g_TrackIndex, 2);
    Press(kTriangle);
    EXPECT_EQ(Screen(), FE_SCREEN_RACE);
    EXPECT_EQ(g_TrackIndex, 0);
    // A quick race's confirm resets the grid to the default order.
    g_GameMode = 5;
    g_ModeTrack[5] = 16;
    for (int& d : g_SeasonDrivers) d = 0;
    Open(FE_SCREEN_TRACK_SELECT);
    Press(kDown);
    Press(kCross);
    EXPECT_EQ(g_TrackIndex, 0);
    EXPECT_EQ(g_ModeTrack[5], 0);
    EXPECT_EQ(Screen(), FE_SCREEN_QR_GRID);
    EXPECT_EQ(std::vector<int>(g_SeasonDrivers, g_SeasonDrivers + 22),
              std::vector<int>(g_DefaultGridOrder, g_DefaultGridOrder + 22));
    // Modes 1 and 2 hand over.
    g_GameMode = 2;
    g_FeRunning = 1;
    Open(FE_SCREEN_TRACK_SELECT);
    Press(kCross);
    EXPECT_EQ(g_FeRunning, 0);
    EXPECT_TRUE(OnMain());
    // A track cursor out of range starts on the first track.
    g_ModeTrack[2] = 99;
    Open(FE_SCREEN_TRACK_SELECT);
    EXPECT_EQ(g_TrackIndex, 0);
  });
}

static void TheGridMovesCarsAndIgnoresMovesPastItsEnds() {
  OnPages(0, [] {
    g_GameMode = 0;
    g_QuickRaceWord = 0;
    for (int i = 0; i < 22; ++i) g_SeasonDrivers[i] = g_DefaultGridOrder[i];
    // In Europe the hint is shown once, on the tenth frame of the first visit.
    g_Options.unlockBits &= ~0x20;
    Open(FE_SCREEN_QR_GRID);
    for (int f = 0; f < 10; ++f) Frame(0);
    EXPECT_NE(g_ScreenHandler, fe_ScreenQrGrid);
    EXPECT_NE(g_Options.unlockBits & 0x20, 0);
    Press(kCross);  // OK
    EXPECT_EQ(g_ScreenHandler, fe_ScreenQrGrid);
    Open(FE_SCREEN_QR_GRID);
    for (int f = 0; f < 12; ++f) Frame(0);
    EXPECT_EQ(g_ScreenHandler, fe_ScreenQrGrid);
    // Mode 0 starts on driver 0 (slot 15 of the default order).
    EXPECT_EQ(g_GridCursor, 0);
    EXPECT_EQ(fe_GridSlotOf(0), 15);
    Press(kLeft);
    EXPECT_EQ(fe_GridSlotOf(0), 14);
    EXPECT_EQ(g_SeasonDrivers[15], 19);
    // To pole, then Left does nothing.
    for (int i = 0; i < 20; ++i) Press(kLeft);
    EXPECT_EQ(fe_GridSlotOf(0), 0);
    EXPECT_EQ(g_SeasonDrivers[1], 8);
    // Down moves the highlight to the car behind; Up at pole does nothing.
    Press(kDown);
    EXPECT_EQ(g_GridCursor, 8);
    Press(kUp);
    Press(kUp);
    EXPECT_EQ(g_GridCursor, 0);
    // Confirm hands the race over.
    g_FeRunning = 1;
    Press(kCross);
    EXPECT_EQ(g_FeRunning, 0);
    EXPECT_TRUE(OnMain());
    // Read-only after qualifying: Left and Right browse, Triangle does nothing.
    g_QuickRaceWord = 1;
    g_GameMode = 3;
    g_PlayerDriver = 8;
    const std::vector<int> before(g_SeasonDrivers, g_SeasonDrivers + 22);
    Open(FE_SCREEN_QR_GRID);
    Press(kRight);
    EXPECT_EQ(g_GridCursor, g_SeasonDrivers[2]);
    Press(kLeft);
    Press(kLeft);
    EXPECT_EQ(g_GridCursor, g_SeasonDrivers[0]);
    Press(kTriangle);
    EXPECT_EQ(Screen(), FE_SCREEN_QR_GRID);
    EXPECT_EQ(std::vector<int>(g_SeasonDrivers, g_SeasonDrivers + 22), before);
  });
}

// Each test is a process with its own disc and machine (opening the pads' ports takes
// some 600 fields), so the screens are grouped a few to a machine.
class SetupScreensRegion : public ::testing::TestWithParam<int> {};

TEST_P(SetupScreensRegion, PagesAndTheRing) {
  const int region = GetParam();
  OnPages(region, [region] {
    EveryPageIsBuiltWithItsPictures(region);
    TheRingWrapsAndOpensItsScreens(region);
  });
}

INSTANTIATE_TEST_SUITE_P(Regions, SetupScreensRegion, ::testing::Values(0, 1, 2));

TEST(SetupScreens, RaceAndTheCountPages) {
  OnPages(0, [] {
    TheRaceRowSetsEachModeAndItsNextScreen();
    TheDialCountsPlayersAndLapsWithinTheirLimits();
    TheCountAndLapPagesLeadOnByModeAndPlayers();
  });
}

TEST(SetupScreens, TeamSelectAndEnterName) {
  OnPages(0, [] {
    ATwoPlayerQuickRaceOffersTwoSeatsOfFourTeams();
    ASeatChangeWaitsForThePortraitsAndStaysInTheTeam();
    TheTeamListStandsClearOfThePortraits();
    EnterNameTypesTenCharactersWithKeyRepeat();
    EnterNameStoresUnderscoresAsZeroAndHasTheSpanishGrid();
  });
}

TEST(SetupScreens, TrackSelectAndTheGrid) {
  OnPages(0, [] {
    TrackSelectWrapsAndBackKeepsTheConfirmedTrack();
    TheGridMovesCarsAndIgnoresMovesPastItsEnds();
  });
}
