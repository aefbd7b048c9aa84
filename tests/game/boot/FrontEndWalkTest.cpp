// The front end's pages reached as a player reaches them: the real front-end loop
// (fe_Run) on a machine set up as the game sets it up, worked by a pad that the test
// presses in step with what is shown. Each walk is a list of steps: on a given screen,
// once it has stood long enough, take its picture (compared with a golden) and press a
// button. A walk that loses its way never reaches MAIN's idle time-out; the machine's
// time cap then ends it and the missing steps are reported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/iop/iop_Modules.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/system/SeasonTables.h"
#include "core/system/sys_StartUp.h"
#include "core/text/loc_StringTable.h"
#include "frontend/card/mc_Manager.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/movie/Vplayer.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/runtime/fe_Screens.h"
#include "frontend/screens/fe_ScreenChamp.h"
#include "frontend/screens/fe_ScreenGallery.h"
#include "frontend/screens/fe_ScreenMain.h"
#include "frontend/screens/fe_ScreenPopup.h"
#include "frontend/screens/fe_ScreenRaceWeekend.h"
#include "frontend/screens/fe_SetupState.h"
#include "game/app/Game_StartUp.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "platform/inputscript/InputScript.h"
#include "platform/machine/EeGameCode.h"
#include "platform/machine/Machine.h"
#include "platform/pad/PadHost.h"
#include "render/device/Render_StartUp.h"
#include "render/device/Renderer.h"
#include "soundclient/snd_Interface.h"
#include "tests/support/DiscImage.h"
#include "tests/support/GoldenImage.h"
#include "tools/frontend/FrontEndDisc.h"
#include "tools/movie/MovieWriter.h"
#include "tools/strings/StringTableWriter.h"
#include "world/weather/World_StartUp.h"

namespace {

// The front end's disc, with the demo movies when asked (making them takes a while).
iso::Tree WalkDisc(bool movies) {
  iso::Tree t;
  strings::AddLanguageFiles(t);
  fedata::AddFrontEndData(t);
  if (movies) movie::AddDemoMovies(t);
  return t;
}

// The pad's raw held bits.
constexpr u16 kStart = 0x0008;
constexpr u16 kUp = 0x0010;
constexpr u16 kRight = 0x0020;
constexpr u16 kDown = 0x0040;
constexpr u16 kLeft = 0x0080;
constexpr u16 kTriangle = 0x1000;
constexpr u16 kCircle = 0x2000;
constexpr u16 kCross = 0x4000;

// Fields a screen stands before its picture: its cross-fade (101 frames) is over.
constexpr unsigned long long kSettled = 110;
// Fields between two presses on the same screen.
constexpr unsigned long long kBetween = 8;

// What is shown at a pad read.
std::string ShownKey() {
  const VplayerStats movie = Vplayer_LastStats();
  if (movie.opened && movie.pictures == 0) return "movie";  // its figures are written at its end
  if (fe_StepPage()) return "page";
  if (g_ScreenHandler == fe_ScreenPopup) return "popup";
  if (g_ScreenHandler == fe_ScreenPicture)
    return g_ScreenRoot == g_PageGallery2 ? "GALLERY2" : "picture";
  if (g_ScreenHandler == fe_ScreenDriverChamp) return "DRIVERCHAMP";
  if (g_ScreenHandler == fe_ScreenResults) return "RESULTS";
  switch (fe_CurrentScreenId()) {
    case FE_SCREEN_MAIN: return "MAIN";
    case FE_SCREEN_RACE: return "RACE";
    case FE_SCREEN_NUM_PLAYERS: return "NUM PLAYERS";
    case FE_SCREEN_NUM_LAPS_TA: return "NUM LAPS TA";
    case FE_SCREEN_ENTER_NAME: return "ENTER NAME";
    case FE_SCREEN_TEAMSELECT: return "TEAMSELECT";
    case FE_SCREEN_TRACK_SELECT: return "TRACK SELECT";
    case FE_SCREEN_SHOW_TRACK: return "SHOW TRACK";
    case FE_SCREEN_QR_GRID: return "QR GRID";
    case FE_SCREEN_RACE_WEEKEND: return "RACE WEEKEND";
    case FE_SCREEN_OPTIONS: return "OPTIONS";
    case FE_SCREEN_GALLERY: return "GALLERY";
    default: return "";
  }
}

struct Step {
  const char* on;          // the screen the step waits for
  u16 press;               // then pressed for two fields (0: nothing)
  const char* golden;      // the picture taken first ("" none)
  unsigned long long wait; // fields the screen (or the last press) must have stood
  bool repeat = false;     // pressed again every few fields until the screen changes
};

struct Walk {
  std::vector<Step> steps;
  std::size_t next = 0;
  std::string key;
  unsigned long long keySince = 0;      // field the shown key appeared
  unsigned long long lastPress = 0;     // field of the walk's last press
  unsigned long long releaseAt = 0;
  std::vector<std::pair<std::string, host::gs::Picture>> pictures;
  std::vector<std::string> seen;        // the keys in the order shown
};
Walk* s_Walk = nullptr;

// At every pad library call, on the game's thread.
void Observe() {
  host::script::ApplyDueCues();
  host::HostCodeScope scope;
  Walk& w = *s_Walk;
  const unsigned long long field = host::FieldCount();
  const std::string key = ShownKey();
  if (key != w.key) {
    w.key = key;
    w.keySince = field;
    if (!key.empty() && (w.seen.empty() || w.seen.back() != key)) w.seen.push_back(key);
    if (std::getenv("WALK_DEBUG")) std::fprintf(stderr, "walk: field %llu %s (step %zu)\n", field, key.c_str(), w.next);
  }
  if (field < w.releaseAt) return;
  host::pad::SetButtons(0, 0);
  if (w.next < w.steps.size() && w.steps[w.next].repeat && w.lastPress != 0 && key != w.steps[w.next].on) ++w.next;
  if (w.next >= w.steps.size() || key != w.steps[w.next].on) return;
  const Step& step = w.steps[w.next];
  const unsigned long long since = w.lastPress > w.keySince ? w.lastPress : w.keySince;
  if (field - since < step.wait || field - w.lastPress < kBetween) return;
  if (step.golden[0] != '\0') w.pictures.emplace_back(step.golden, host::display::CurrentPicture());
  if (step.press != 0) {
    host::pad::SetButtons(0, step.press);
    w.releaseAt = field + 2;
  }
  w.lastPress = field;
  if (!step.repeat) ++w.next;
}

// Runs the front end with the walk's pad. prepare runs before each fe_Run (given the
// entry's number) and once more after the last (given entries), on the machine;
// entries: how many times the front end is entered in a row; region: the machine's
// region (its string tables and fonts).
void RunWalk(Walk& walk, int entries, const std::function<void(int)>& prepare, double maxSeconds, bool movies,
             int region = 0) {
  s_Walk = &walk;
  const iso::Tree disc = WalkDisc(movies);
  host::MachineOptions options;
  options.maxSeconds = maxSeconds;
  const host::RunResult r = testsupport::RunMachineWithDisc("fewalk", &disc, options, [&] {
    Sys_StartUp();
    Render_StartUp();
    World_StartUp();
    Game_StartUp();
    iop_Modules::Get();
    if (Renderer::Get()->Init() != 1) return 1;
    g_Region = region;
    snd_Interface::Get()->Init();
    fe_RegisterGadgets();
    FEGFont::Init();
    loc_StringTable::Get()->LoadFile(region == 2 ? "Resource\\LanguageJ.txt" : "Resource\\Languages.txt");
    host::pad::SetCueHook(&Observe);
    mc_Manager::Start();
    g_AttractFrames = 150;  // the walk ends idle on MAIN
    for (int entry = 0; entry < entries; ++entry) {
      prepare(entry);
      fe_Run();
    }
    prepare(entries);
    return 0;
  }, true, testsupport::kPadInPortZero);
  host::pad::SetCueHook(nullptr);
  s_Walk = nullptr;
  ASSERT_EQ(r.status, 0) << r.text;
  std::string seen;
  for (const std::string& k : walk.seen) seen += k + " > ";
  ASSERT_EQ(walk.next, walk.steps.size()) << "stopped at step " << walk.next << " (on " << walk.steps[walk.next].on
                                          << "); shown: " << seen;
  for (const auto& [name, picture] : walk.pictures) {
    // A name starting with "=" is a picture that must equal the golden named after it.
    const std::string golden = name[0] == '=' ? name.substr(1) : name;
    testsupport::ExpectGolden(picture, std::string(VANTRA_FRONTEND_GOLDEN_DIR) + "/walk_" + golden + ".png");
  }
}

}  // namespace

// From press start through MAIN's ring to the race set-up pages: a single race to its
// grid, a season to its team, track and weekend pages; the weekend quit back to MAIN.
TEST(FrontEndWalk, FromPressStartThroughTheRaceSetUpPages) {
  Walk walk;
  walk.steps = {
      {"page", kStart, "", 10, true},
      {"MAIN", kRight, "main", kSettled},
      {"MAIN", kRight, "", kBetween},
      {"MAIN", kRight, "", kBetween},
      {"MAIN", kCross, "", kBetween},
      {"RACE", kLeft, "race", kSettled},  // the single race
      {"RACE", kCross, "", kBetween},
      {"TRACK SELECT", kCross, "track_select", kSettled},
      {"popup", kCross, "", 30},  // the grid's hint, once
      {"QR GRID", kTriangle, "qr_grid", kSettled},
      {"TRACK SELECT", kTriangle, "", kBetween},
      {"RACE", kLeft, "", kBetween},
      {"RACE", kLeft, "", kBetween},  // the season
      {"RACE", kCross, "", kBetween},
      {"TEAMSELECT", kCross, "teamselect", kSettled},
      {"SHOW TRACK", kCross, "", 30},
      {"RACE WEEKEND", kUp, "race_weekend", kSettled},  // up from the first row: quit
      {"RACE WEEKEND", kCross, "", kBetween},           // nothing run yet: no question
  };
  int mode = -1;
  RunWalk(walk, 1, [&](int entry) { mode = entry == 1 ? g_GameMode : mode; }, 150, false);
  EXPECT_EQ(mode, 4);  // the season was set up, then its weekend quit
}

// The gallery: a picture set opened (its thumbnails, a full picture), then the credits
// movie from the first row through the front-end loop -- after it the gallery is drawn
// again with its fonts and pictures whole (a picture of its own: the backdrop behind it
// has gone on animating while the movie played) -- and OPTIONS.
TEST(FrontEndWalk, TheGalleryItsPicturesTheCreditsAndOptions) {
  Walk walk;
  walk.steps = {
      {"page", kStart, "", 10, true},
      {"MAIN", kRight, "", 60},
      {"MAIN", kCross, "", kBetween},
      {"GALLERY", kDown, "gallery", kSettled},
      {"GALLERY", kCross, "", kBetween},
      {"GALLERY2", kCross, "picture_viewer", kSettled},
      {"picture", kTriangle, "picture", 40},
      {"GALLERY2", kTriangle, "", 20},
      {"GALLERY", kUp, "", 40},
      {"GALLERY", kCross, "", kBetween},  // the credits
      {"GALLERY", kTriangle, "gallery_after_credits", kSettled},
      {"MAIN", kRight, "", 60},
      {"MAIN", kRight, "", kBetween},
      {"MAIN", kRight, "", kBetween},
      {"MAIN", kCross, "", kBetween},
      {"OPTIONS", kTriangle, "options", kSettled},
  };
  int demoRace = -1;
  VplayerStats credits{};
  RunWalk(walk, 1,
          [&](int entry) {
            if (entry == 0) {
              g_Options.unlockBits |= 2;  // the first picture set is open
            } else {
              demoRace = g_DemoRace;
              credits = Vplayer_LastStats();
            }
          },
          150, true);
  EXPECT_EQ(demoRace, 1);
  // The credits played whole: the press that asked for them did not skip them.
  EXPECT_EQ(credits.opened, 1);
  EXPECT_EQ(credits.skipped, 0);
  EXPECT_EQ(credits.pictures, movie::DemoMovies()[2].format.frames);
}

// A season's front end after its first race: the next track's page, the weekend with the
// standings buttons, the drivers' standings, the last race's points; then a weekend after qualifying, whose first
// page is the grid that qualifying left.
TEST(FrontEndWalk, AfterASeasonsRaceAndAfterQualifying) {
  Walk walk;
  walk.steps = {
      {"page", kStart, "", 10, true},
      // The first entry (press start, then MAIN idle): the season's state is set after it.
      {"SHOW TRACK", kCross, "show_track", kSettled},
      {"RACE WEEKEND", kUp, "race_weekend_season", kSettled},  // up from the first row: the buttons
      {"RACE WEEKEND", kRight, "", kBetween},
      {"RACE WEEKEND", kCross, "", kBetween},
      {"DRIVERCHAMP", kCross, "driverchamp", kSettled},  // the first button: the last race
      {"RESULTS", kRight, "results", kSettled},          // from the drivers' button to the weekend's
      {"RESULTS", kRight, "", kBetween},
      {"RESULTS", kCross, "", kBetween},
      {"RACE WEEKEND", kUp, "", kSettled},  // the buttons, up: quit
      {"RACE WEEKEND", kUp, "", kBetween},
      {"RACE WEEKEND", kCross, "", kBetween},
      {"QR GRID", kCross, "qr_grid_qualifying", kSettled},
      {"RACE WEEKEND", kUp, "", kSettled},
      {"RACE WEEKEND", kCross, "", kBetween},
  };
  int seasonTrack = -1, weekendWord = 0;
  RunWalk(walk, 3,
          [&](int entry) {
            if (entry == 0) {
              g_ChampButton = 0;
            } else if (entry == 1) {
              // The season's first race is over: its first six, as the race left them.
              for (int place = 0; place < 6; ++place) g_LastRaceTop6[place] = (7 * place + 3) % 22;
              g_GameMode = 4;
              g_ModeTrack[4] = 0;
              g_WeekendWord = g_WeekendSession = 6;
              g_ChampSessions = 7;
            } else if (entry == 2) {
              // A weekend's qualifying is over: the grid is the reverse of the entrants.
              g_GameMode = 3;
              g_WeekendWord = g_WeekendSession = 4;
              for (int i = 0; i < 22; ++i) g_GridOrder[i] = g_SeasonDrivers[21 - i];
              seasonTrack = g_ModeTrack[4];
            } else if (entry == 3) {
              weekendWord = g_WeekendWord;
            }
          },
          150, false);
  EXPECT_EQ(seasonTrack, 1);  // the season went on at its second track
  EXPECT_EQ(weekendWord, -1);  // both weekends were quit
}

// A time attack's set-up: sixteen players on the dial (every dot of the ellipse), a
// name typed for the first of them; then back, screen by screen, to MAIN.
TEST(FrontEndWalk, ATimeAttackForSixteenPlayersAndTheirNames) {
  Walk walk;
  walk.steps = {
      {"page", kStart, "", 10, true},
      {"MAIN", kRight, "", 60},
      {"MAIN", kRight, "", kBetween},
      {"MAIN", kRight, "", kBetween},
      {"MAIN", kCross, "", kBetween},
      {"RACE", kLeft, "", 30},
      {"RACE", kLeft, "", kBetween},  // the time attack
      {"RACE", kCross, "", kBetween},
      {"TEAMSELECT", kCross, "", 30},
  };
  for (int players = 2; players <= 16; ++players) walk.steps.push_back({"NUM PLAYERS", kRight, "", kBetween});
  const std::vector<Step> rest = {
      // The dial turns 20 degrees a frame: 360 for each player.
      {"NUM PLAYERS", kCross, "num_players_16", 200},
      {"NUM LAPS TA", kCross, "", 30},
      {"ENTER NAME", kDown, "", 30},  // from the end cell round to the first row's A
      {"ENTER NAME", kRight, "", kBetween},
      {"ENTER NAME", kCross, "", kBetween},
      {"ENTER NAME", kRight, "", kBetween},
      {"ENTER NAME", kCross, "", kBetween},
      {"ENTER NAME", kTriangle, "enter_name", 60},
      {"NUM LAPS TA", kTriangle, "", 30},
      {"NUM PLAYERS", kTriangle, "", 30},
      {"TEAMSELECT", kTriangle, "", 30},
      {"RACE", kTriangle, "", 30},
  };
  walk.steps.insert(walk.steps.end(), rest.begin(), rest.end());
  int players = 0;
  RunWalk(walk, 1,
          [&](int entry) {
            if (entry == 0) {
              g_RingCursor = 0;
              g_RaceCursor = 0;
              g_NumPlayers = 1;
              std::memset(g_PlayerNames, 0, sizeof g_PlayerNames);
            } else {
              players = g_NumPlayers;
            }
          },
          150, false);
  EXPECT_EQ(players, 16);
  EXPECT_STREQ(g_PlayerNames[0], "");  // typed, then left by Back: nothing stored
}

// Japan's layouts: MAIN with its title and its own ring order, RACE (circle confirms),
// OPTIONS; after a season's first race the weekend with the standings buttons and the last
// race's points, whose buttons stand higher.
TEST(FrontEndWalk, JapansPagesWhereTheyDiffer) {
  Walk walk;
  walk.steps = {
      {"page", kStart, "", 10, true},
      {"MAIN", kRight, "main_region2", kSettled},
      {"MAIN", kRight, "", kBetween},
      {"MAIN", kCircle, "", kBetween},  // the race
      {"RACE", kRight, "", 30},
      {"RACE", kRight, "", kBetween},   // the season
      {"RACE", kTriangle, "race_region2", 60},
      {"MAIN", kRight, "", 30},  // from the race to the options
      {"MAIN", kCircle, "", kBetween},
      {"OPTIONS", kTriangle, "options_region2", kSettled},
      // The second entry: the season's first race is over.
      {"SHOW TRACK", kCircle, "", 30},
      {"RACE WEEKEND", kUp, "", kSettled},  // up from the first row: the buttons
      {"RACE WEEKEND", kCircle, "race_weekend_region2", 30},
      {"RESULTS", kRight, "results_region2", kSettled},
      {"RESULTS", kRight, "", kBetween},
      {"RESULTS", kCircle, "", kBetween},
      {"RACE WEEKEND", kUp, "", kSettled},  // the buttons, up: quit
      {"RACE WEEKEND", kUp, "", kBetween},
      {"RACE WEEKEND", kCircle, "", kBetween},
  };
  int weekendWord = 0;
  RunWalk(
      walk, 2,
      [&](int entry) {
        if (entry == 0) {
          g_RingCursor = 0;
          g_RaceCursor = 0;
          g_ChampButton = 0;
        } else if (entry == 1) {
          for (int place = 0; place < 6; ++place) g_LastRaceTop6[place] = (7 * place + 3) % 22;
          g_GameMode = 4;
          g_ModeTrack[4] = 0;
          g_WeekendWord = g_WeekendSession = 6;
          g_ChampSessions = 7;
        } else {
          weekendWord = g_WeekendWord;
        }
      },
      150, false, 2);
  EXPECT_EQ(weekendWord, -1);
}
