// The pause menu as a player reaches it on the drawn machine of the race pictures, the
// pad in port 0 worked by what the game shows: the garage's hidden-mode sequence
// entered on the pad in a test session unlocks the hidden row of the session's pause
// menu, which opens the hidden menu; and the pictures of the quick race's pause menu
// that Start opens, in regions 0 and 2, and of the options menu it leads to.
//
// The pad is worked from the pad library's cue hook, at every call of the library on the
// game's thread: a step function looks at the game and returns the buttons to hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/text/loc_StringTable.h"
#include "core/files/RaceNames.h"
#include "game/app/game_Application.h"
#include "game/app/menu_Options.h"
#include "hud/garage/garage_Screen.h"
#include "hud/menus/menu_RaceMenu.h"
#include "platform/host/Host.h"
#include "platform/image/Png.h"
#include "platform/inputscript/InputScript.h"
#include "platform/machine/EeGameCode.h"
#include "platform/machine/Machine.h"
#include "platform/pad/PadHost.h"
#include "render/camera/cam_Manager.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_Rules.h"
#include "server/race/vantrasv_Server.h"
#include "tests/game/DemoRaceMachine.h"
#include "tests/support/GoldenImage.h"
#include "tools/strings/StringTableWriter.h"

namespace {

constexpr u16 kStart = 0x0008;
constexpr u16 kRight = 0x0020;
constexpr u16 kDown = 0x0040;
constexpr u16 kCross = 0x4000;

u16 (*s_Step)() = nullptr;

void Cue() {
  host::script::ApplyDueCues();
  host::HostCodeScope scope;
  if (s_Step != nullptr) host::pad::SetButtons(0, s_Step());
}

// The list menu on the screen (a running dialog is the current camera), or null.
menu_ListMenu* ShownMenu() { return dynamic_cast<menu_ListMenu*>(cam_Manager::Get()->GetCurrent()); }

std::vector<int> Rows(const menu_ListMenu* menu) {
  return std::vector<int>(menu->ItemTexts(), menu->ItemTexts() + menu->Count());
}

// A session nobody ends (the pad's steps gone wrong) is quit after five minutes.
int s_Ticks = 0;
void QuitBound() {
  if (++s_Ticks == 5 * 60 * 60) g_GameApp->SetQuit(1);
}

// The pad's clock: the machine's fields (a frame takes at least one).
std::uint64_t Now() { return host::FieldCount(); }

// A tap: the buttons held for six fields, then six with nothing held.
struct Tap {
  u16 bits = 0;
  std::uint64_t from = 0;
  bool Busy(std::uint64_t now) const { return bits != 0 && now < from + 12; }
  u16 Held(std::uint64_t now) const { return now < from + 6 ? bits : 0; }
};
Tap s_Tap;

u16 StartTap(u16 bits) {
  s_Tap = {bits, Now()};
  return bits;
}

// ---- The hidden-mode sequence ----------------------------------------------------------

constexpr char kSequence[] = "441144224411442244";
// The sequence keys "1" to "4": L1, L2, R1, R2.
constexpr u16 kKeyBits[4] = {0x0400, 0x0100, 0x0800, 0x0200};

enum HiddenPhase { kEnterSequence, kToSideMenu, kLeaveGarage, kRaceRuns, kPause, kDownToLast, kHiddenMenu, kDone };

struct HiddenRun {
  HiddenPhase phase = kEnterSequence;
  int keys = 0;            // sequence keys the garage has taken
  bool holding = false;    // the current garage button is held
  int unlockedAfter = -1;  // keys taken when the hidden menu was switched on
  std::uint64_t since = 0;
  std::vector<int> raceRows, hiddenRows;
};
HiddenRun s_Hidden;

// One press of a garage button: once the garage has seen it up, it is held until the
// garage has taken it once (its hold counter grew), then let go; -> the buttons to hold,
// *over true once it is let go.
u16 GaragePress(const garage_Screen* garage, int button, u16 bits, bool* over) {
  *over = false;
  if (!s_Hidden.holding) {
    if (garage->HoldCount(0, button) != 0) return 0;
    s_Hidden.holding = true;
  }
  if (garage->HoldCount(0, button) == 0) return bits;
  s_Hidden.holding = false;
  *over = true;
  return 0;
}

u16 HiddenStep() {
  const std::uint64_t now = Now();
  if (s_Tap.Busy(now)) return s_Tap.Held(now);
  HiddenRun& s = s_Hidden;
  const garage_Screen* garage = g_GarageScreen;
  const bool garageUp = garage != nullptr && garage->IsOpen();
  bool over = false;
  switch (s.phase) {
    case kEnterSequence: {
      if (!garageUp) return 0;
      const int key = kSequence[s.keys] - '1';
      const u16 held = GaragePress(garage, garage_Screen::kSeq1 + key, kKeyBits[key], &over);
      if (over) {
        ++s.keys;
        if (g_HiddenMenuEnabled != 0 && s.unlockedAfter < 0) s.unlockedAfter = s.keys;
        if (s.keys == static_cast<int>(sizeof kSequence) - 1) s.phase = kToSideMenu;
      }
      return held;
    }
    case kToSideMenu: {
      if (!garageUp) return 0;
      const u16 held = GaragePress(garage, garage_Screen::kRight, kRight, &over);
      if (over && garage->InputMode() == 0) s.phase = kLeaveGarage;
      return held;
    }
    case kLeaveGarage: {
      if (!garageUp) return 0;
      const u16 held = GaragePress(garage, garage_Screen::kAccept, kCross, &over);
      if (over && garage->CloseCountdown() > 0) {
        s.phase = kRaceRuns;
        s.since = 0;
      }
      return held;
    }
    case kRaceRuns:
      // Two seconds after the garage has closed, the player pauses.
      if (garageUp || g_GameApp->Server() == nullptr) return 0;
      if (s.since == 0) s.since = now;
      if (now >= s.since + 120) s.phase = kPause;
      return 0;
    case kPause: {
      // Start pressed until the pause menu is up.
      const menu_ListMenu* menu = dynamic_cast<menu_RaceMenu*>(ShownMenu());
      if (menu == nullptr) return StartTap(kStart);
      s.raceRows = Rows(menu);
      s.phase = kDownToLast;
      return 0;
    }
    case kDownToLast: {
      menu_ListMenu* menu = dynamic_cast<menu_RaceMenu*>(ShownMenu());
      if (menu == nullptr || menu->Phase() != 5) return 0;
      if (menu->Layer()->Focus() != menu->Item(menu->Count() - 1)) return StartTap(kDown);
      s.phase = kHiddenMenu;
      return StartTap(kCross);
    }
    case kHiddenMenu: {
      const menu_ListMenu* menu = ShownMenu();
      if (!s.hiddenRows.empty() && menu == nullptr && g_GameApp->Paused() == 0) {
        s.phase = kDone;
        g_GameApp->SetQuit(1);
        return 0;
      }
      if (menu == nullptr || menu->Count() < 2 || menu->ItemTexts()[1] != 217 || menu->Phase() != 5) return 0;
      // The hidden menu is open: its first row goes back.
      if (s.hiddenRows.empty()) s.hiddenRows = Rows(menu);
      return StartTap(kCross);
    }
    case kDone:
      return 0;
  }
  return 0;
}

// A test session, the player at pad 0: the eighteen sequence keys pressed in the garage
// it opens in switch the hidden menu on with the last of them; the garage is left
// through its side menu; two seconds later Start opens the pause menu, whose last row is
// the hidden menu's; chosen, it opens the hidden menu, whose first row leads back to the
// session, which is then quit.
TEST(PauseMenu, TheGarageSequenceUnlocksTheHiddenMenu) {
  testgame::OnDemoMachine([] {
    game_Application* app = g_GameApp;
    g_PlayerDriver = 0;
    ASSERT_EQ(g_HiddenMenuEnabled, 0);
    s_Hidden = {};
    s_Tap = {};
    s_Ticks = 0;
    s_Step = &HiddenStep;
    host::pad::SetCueHook(&Cue);
    app->SetTickHook(&QuitBound);
    app->NewSession();
    app->RunTestSession("melbourn");
    app->SetTickHook(nullptr);
    host::pad::SetCueHook(&host::script::ApplyDueCues);
    s_Step = nullptr;
    EXPECT_EQ(s_Hidden.phase, kDone);
    EXPECT_EQ(s_Hidden.unlockedAfter, 18) << "the hidden menu came on with the last key, not before";
    EXPECT_EQ(g_HiddenMenuEnabled, 1);
    ASSERT_FALSE(s_Hidden.raceRows.empty());
    EXPECT_EQ(s_Hidden.raceRows.back(), 107);
    EXPECT_EQ(s_Hidden.hiddenRows, (std::vector<int>{91, 217, 219, 389, 390, 451, 452, 940}));
  });
}

// ---- Pictures ---------------------------------------------------------------------------

enum PicturePhase { kOpenMenu, kPictureMenu, kToOptions, kPictureOptions, kResume, kPicturesDone };

struct PictureRun {
  PicturePhase phase = kOpenMenu;
  bool options = false;  // on to the options menu after the pause menu's picture
  std::uint64_t since = 0;
  std::vector<int> raceRows;
  host::gs::Picture raceMenu, optionsMenu;
};
PictureRun s_Pictures;

// Half a second after the menu has opened and stands still, its picture.
bool Pictured(const menu_ListMenu* menu, host::gs::Picture* picture) {
  const std::uint64_t now = Now();
  if (menu->Phase() != 5) return false;
  if (s_Pictures.since == 0) s_Pictures.since = now;
  if (now < s_Pictures.since + 30) return false;
  *picture = testgame::ShownNow();
  s_Pictures.since = 0;
  return true;
}

u16 PictureStep() {
  const std::uint64_t now = Now();
  if (s_Tap.Busy(now)) return s_Tap.Held(now);
  PictureRun& s = s_Pictures;
  menu_ListMenu* menu = ShownMenu();
  switch (s.phase) {
    case kOpenMenu:
      if (dynamic_cast<menu_RaceMenu*>(menu) == nullptr) return StartTap(kStart);
      s.raceRows = Rows(menu);
      s.phase = kPictureMenu;
      return 0;
    case kPictureMenu:
      if (!Pictured(menu, &s.raceMenu)) return 0;
      s.phase = s.options ? kToOptions : kResume;
      return 0;
    case kToOptions: {
      if (dynamic_cast<menu_RaceMenu*>(menu) == nullptr) return 0;
      int row = 0;
      while (row < menu->Count() && menu->ItemTexts()[row] != 100) ++row;
      if (row == menu->Count()) {
        ADD_FAILURE() << "no options row";
        s.phase = kResume;
        return 0;
      }
      if (menu->Layer()->Focus() != menu->Item(row)) return StartTap(kDown);
      s.phase = kPictureOptions;
      return StartTap(kCross);
    }
    case kPictureOptions:
      if (dynamic_cast<menu_Options*>(menu) == nullptr || !Pictured(menu, &s.optionsMenu)) return 0;
      s.phase = kResume;
      return 0;
    case kResume:
      // The first row of each menu up to the race: back, the notice, resume.
      if (menu == nullptr) {
        if (g_GameApp->Paused() == 0) s.phase = kPicturesDone;
        return 0;
      }
      return menu->Phase() == 5 ? StartTap(kCross) : 0;
    case kPicturesDone:
      return 0;
  }
  return 0;
}

// A quick race on the demo disc's Melbourne, the player's car on the grid with a
// computer car, in the region's language; a second after the start the player presses
// Start and works the menus that open.
void PauseInAQuickRace(int region, bool options) {
  testgame::OnDemoMachine([&] {
    g_Region = region;
    loc_StringTable::Destroy();
    loc_StringTable::Get()->LoadFile(region == 2 ? "Resource\\LanguageJ.txt" : "Resource\\Languages.txt");
    race_GrandPrix* race = testgame::StartMelbourneRace(2, 0);
    ASSERT_NE(race, nullptr);
    testgame::GoRace();
    for (int i = 0; i < 60; ++i) g_GameApp->Tick(1);
    s_Pictures = {};
    s_Pictures.options = options;
    s_Tap = {};
    s_Step = &PictureStep;
    host::pad::SetCueHook(&Cue);
    for (int i = 0; i < 3000 && s_Pictures.phase != kPicturesDone; ++i) g_GameApp->Tick(1);
    host::pad::SetCueHook(&host::script::ApplyDueCues);
    s_Step = nullptr;
    EXPECT_EQ(s_Pictures.phase, kPicturesDone);
    EXPECT_EQ(g_GameApp->Paused(), 0);
    g_GameApp->EndSession();
    delete race;
  });
  g_Region = 0;
}

void ExpectPicture(const host::gs::Picture& picture, const char* name) {
  testsupport::ExpectGolden(picture, std::string(VANTRA_CAMERA_GOLDEN_DIR) + "/" + name);
}

bool HaveTesseract() { return std::system("command -v tesseract > /dev/null 2>&1") == 0; }

// What tesseract reads in the menu's part of the picture (x 150-360, y 100-190 of the
// field), upper-cased. The part is scaled up (three times across, six times down: the
// field has half the lines) and made black letters on white, what the reader expects.
std::string ReadText(const host::gs::Picture& picture) {
  const int x0 = 150, y0 = 100, w = 210, h = 90;
  host::image::Image big;
  big.width = w * 3;
  big.height = h * 6;
  big.rgba.resize(static_cast<std::size_t>(big.width) * static_cast<std::size_t>(big.height));
  for (int y = 0; y < big.height; ++y)
    for (int x = 0; x < big.width; ++x) {
      const int px = x0 + x / 3, py = y0 + y / 6;
      std::uint32_t p = 0;
      if (px < picture.width && py < picture.height)
        p = picture.rgba[static_cast<std::size_t>(py) * static_cast<std::size_t>(picture.width) +
                         static_cast<std::size_t>(px)];
      const int grey = static_cast<int>((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) / 3;
      const std::uint32_t v = grey > 100 ? 0x00u : 0xFFu;
      big.rgba[static_cast<std::size_t>(y) * static_cast<std::size_t>(big.width) + static_cast<std::size_t>(x)] =
          0xFF000000u | v << 16 | v << 8 | v;
    }
  const std::string base = ::testing::TempDir() + "pause_menu_ocr";
  std::string error;
  if (!host::image::WritePng(base + ".png", big, &error)) return "(" + error + ")";
  const std::string command = "OMP_THREAD_LIMIT=1 tesseract " + base + ".png " + base + " --psm 6 > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return "(tesseract failed)";
  std::ifstream in(base + ".txt");
  std::stringstream text;
  text << in.rdbuf();
  std::string out = text.str();
  for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return out;
}

}  // namespace

// The English pause menu read back from the screen by OCR: each row's words, so a
// table, a font or a layout that shows something else is caught. Needs tesseract.
TEST(PauseMenuOcr, TheEnglishRowsReadBackAsTheirWords) {
  if (!HaveTesseract()) GTEST_SKIP() << "tesseract is not installed";
  PauseInAQuickRace(0, false);
  ASSERT_EQ(s_Pictures.raceRows, (std::vector<int>{91, 92, 100, 151, 101}));
  const std::string read = ReadText(s_Pictures.raceMenu);
  std::vector<std::string> lines;
  std::stringstream in(read);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  // Letters of the small spaced font are sometimes misread (O as A): a row counts as
  // read when a line is within two letters of it; another table's word is not.
  const auto distance = [](const std::string& a, const std::string& b) {
    std::vector<std::size_t> d(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) d[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
      std::size_t diagonal = d[0];
      d[0] = i;
      for (std::size_t j = 1; j <= b.size(); ++j) {
        const std::size_t up = d[j];
        d[j] = std::min({d[j] + 1, d[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
        diagonal = up;
      }
    }
    return d[b.size()];
  };
  for (int id : s_Pictures.raceRows) {
    std::string word = strings::TextUtf8(id, "en");
    for (char& c : word) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    std::size_t best = word.size();
    for (const std::string& line : lines) best = std::min(best, distance(word, line));
    EXPECT_LE(best, 2u) << word << " not in: " << read;
  }
}

// Region 0: the quick race's rows with the options row, the player driving; the options
// menu of the player's aids, corner sign and speed unit.
TEST(PauseMenuGolden, TheQuickRaceMenuAndItsOptionsMenu) {
  PauseInAQuickRace(0, true);
  EXPECT_EQ(s_Pictures.raceRows, (std::vector<int>{91, 92, 100, 151, 101}));
  ExpectPicture(s_Pictures.raceMenu, "pause_menu_region0.png");
  ExpectPicture(s_Pictures.optionsMenu, "options_menu_region0.png");
}

// Region 2: no sound row in a quick race; the jig font, upper case.
TEST(PauseMenuGolden, TheQuickRaceMenuInRegionTwo) {
  PauseInAQuickRace(2, false);
  EXPECT_EQ(s_Pictures.raceRows, (std::vector<int>{91, 92, 100, 101}));
  ExpectPicture(s_Pictures.raceMenu, "pause_menu_region2.png");
}
