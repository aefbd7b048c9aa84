// The memory-card screens worked by a scripted pad over prepared host cards: the start-up
// check (options in port 0, an unformatted card in port 1), a season loaded through
// MEM CARD, SELECT FILE (two dated slots), CONFIRM LOAD and LOADING SCREEN, and the popup
// that closes when its card is pulled. Pictures are compared with goldens.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../FrontEndPages.h"
#include "../FrontEndTestMachine.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/system/SeasonTables.h"
#include "core/text/loc_StringTable.h"
#include "frontend/card/mc_Manager.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_TexturePack.h"
#include "frontend/helpers/fe_Carousel.h"
#include "frontend/helpers/fe_GameSlot.h"
#include "frontend/helpers/fe_Helpers.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/runtime/fe_Screens.h"
#include "frontend/screens/fe_CardScreens.h"
#include "frontend/screens/fe_ScreenQuickLoad.h"
#include "frontend/screens/fe_ScreenRaceWeekend.h"
#include "frontend/screens/fe_ScreenMain.h"
#include "frontend/screens/fe_ScreenOptions.h"
#include "frontend/screens/fe_ScreenBootCardCheck.h"
#include "frontend/screens/fe_ScreenPopup.h"
#include "frontend/screens/fe_StartUpScreens.h"
#include "frontend/screens/fe_ScreenTrackSelect.h"
#include "frontend/screens/fe_SetupState.h"
#include "platform/display/Display.h"
#include "platform/machine/Machine.h"
#include "platform/mc/McHost.h"
#include "platform/pad/PadHost.h"
#include "tests/support/GoldenImage.h"
#include "tools/frontend/CardIcon.h"
#include "tools/frontend/FrontEndDisc.h"
#include "tools/strings/StringTableWriter.h"
#include "world/weather/wx_Profiles.h"

namespace fs = std::filesystem;

namespace {

// The pad's raw held bits.
constexpr u16 kCross = 0x4000;
constexpr u16 kLeft = 0x0080;
constexpr u16 kRight = 0x0020;
constexpr u16 kDown = 0x0040;

struct Cards {
  fs::path root;
  Cards() {
    char name[] = "/tmp/mcscreensXXXXXX";
    root = mkdtemp(name);
  }
  ~Cards() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // A card holding the save directory of region 1 with the icon and the given files.
  std::string Card(const char* name) {
    const fs::path dir = root / name / "BAQRTU-82731";
    fs::create_directories(dir);
    Put(dir / "BAQRTU-82731", fedata::CardIconBytes());
    return (root / name).string();
  }
  std::string Unformatted(const char* name) {
    fs::create_directories(root / name);
    std::ofstream(root / name / ".unformatted").put('u');
    return (root / name).string();
  }
  static void Put(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  template <class T>
  static void PutRecord(const std::string& card, const char* file, const T& record) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
    Put(fs::path(card) / "BAQRTU-82731" / file, std::vector<std::uint8_t>(p, p + sizeof record));
  }
};

fe_GameSlotRecord Season(int driver, int track, int day) {
  fe_GameSlotRecord r{};
  r.one = 1;
  r.season = 1;
  r.track = track;
  r.weekendWord = 6;
  r.driver = driver;
  r.seed = 77;
  for (int i = 0; i < 22; ++i) r.grid[i] = 21 - i, r.driverRows[i] = i;
  for (int i = 0; i < 11; ++i) r.teamRows[i] = i;
  r.driverPoints[0] = 16;
  const int date[6] = {1, 3, day, 9, 5, 7};
  std::memcpy(r.date, date, sizeof date);
  OptionsRecord o = Options_StartValues();
  o.skillLevel = 2;
  o.masterVolume = 40;
  std::memcpy(r.options, &o, sizeof o);
  return r;
}

std::string TextOf(fe_Gadget* g) {
  char buffer[128] = {};
  fe_SendMessage(g, FE_MSG_GET_TEXT, fe_Ptr(buffer));
  return buffer;
}

// The texts under a gadget's children, depth first, with the gadgets that show them.
void CollectTexts(fe_Gadget* g, std::vector<std::pair<std::string, fe_Gadget*>>* out) {
  for (; g; g = g->sibling) {
    if (g->type->id == FE_KIND_TEXT) out->push_back({TextOf(g), g});
    CollectTexts(g->child, out);
  }
}

fe_Gadget* FindText(fe_Gadget* root, const std::string& text) {
  std::vector<std::pair<std::string, fe_Gadget*>> texts;
  CollectTexts(root->child, &texts);
  for (const auto& [shown, gadget] : texts)
    if (shown == text) return gadget;
  return nullptr;
}

std::string Narrow(int textId) {
  char buffer[128] = {};
  fe_WStrToNarrow(buffer, sizeof buffer, loc_StringTable::Get()->GetString(textId));
  return buffer;
}

// The clusters a card's files and directories take, as the card counts them: a file its
// size in whole clusters, a directory one cluster per two entries ("." and ".." too).
int UsedClusters(const fs::path& card) {
  int used = 0;
  for (const auto& e : fs::directory_iterator(card)) {
    if (!e.is_directory()) continue;
    int entries = 0;
    for (const auto& f : fs::directory_iterator(e.path())) {
      ++entries;
      used += static_cast<int>((f.file_size() + 1023) / 1024);
    }
    used += (entries + 3) / 2;
  }
  return used;
}

void Expect(const std::string& name) {
  host::ConsumeTime(2 * host::kFieldNs);
  testsupport::ExpectGolden(host::display::CurrentPicture(), std::string(VANTRA_FRONTEND_GOLDEN_DIR) + "/" + name + ".png");
}

void Boot() {
  g_Region = 1;
  fe_ResetTextureMemory();
  loc_StringTable::Get()->LoadFile("Resource\\Languages.txt");
  ASSERT_EQ(FEGFont::Init(), 1);
  ASSERT_EQ(fe_LoadTexturePack(), 1);
  mc_Manager::Start();
  mc_Manager::LoadIcon();
}

// Front-end frames with the pad held as given (a press is held for two frames, then
// released for two).
void Frames(int n, void (*tick)() = fe_Tick) {
  for (int i = 0; i < n; ++i) fe_Frame(tick);
}
void Press(u16 button, void (*tick)() = fe_Tick) {
  host::pad::SetButtons(0, button);
  Frames(2, tick);
  host::pad::SetButtons(0, 0);
  Frames(2, tick);
}
// Frames until done() holds (bounded).
bool Until(const std::function<bool()>& done, int most, void (*tick)() = fe_Tick) {
  for (int i = 0; i < most; ++i) {
    if (done()) return true;
    fe_Frame(tick);
  }
  return done();
}

void TickWithPad() { fe_TickWithPad(); }

TEST(CardScreens, TheStartUpCheckFindsTheOptionsAndTheUnformattedCard) {
  Cards cards;
  const std::string withOptions = cards.Card("a");
  OptionsRecord saved = Options_StartValues();
  saved.masterVolume = 55;
  saved.musicVolume = 300;  // out of range: the start value comes back
  saved.language = 0;
  Cards::PutRecord(withOptions, "options", saved);
  const std::string raw = cards.Unformatted("b");
  RunFrontEnd(FrontEndTestDisc(), [] {
    Boot();
    fe_InstallInputHandlers();
    ASSERT_EQ(fe_BuildCardCheckPages(), 1);
    g_CardCheckLoop = 1;
    fe_SetScreen(fe_ScreenBootCardCheck, fe_BootCardPage());
    ASSERT_TRUE(Until([] { return fe_BootCardResult(0) == 4 && fe_BootCardResult(1) == 255; }, 600, TickWithPad));
    Frames(110, TickWithPad);
    Expect("card_check_options_and_unformatted");
    // Port 0 is chosen at first; yes takes its options. The question over the check's
    // page names card 1 and offers no (687, left) and yes (686, right).
    Press(kCross, TickWithPad);
    ASSERT_EQ(g_ScreenHandler, fe_ScreenPopup);
    EXPECT_NE(FindText(fe_BootCardPage(), Narrow(826) + " 1?"), nullptr);
    fe_Gadget* no = FindText(fe_BootCardPage(), Narrow(687));
    fe_Gadget* yes = FindText(fe_BootCardPage(), Narrow(686));
    ASSERT_NE(no, nullptr);
    ASSERT_NE(yes, nullptr);
    EXPECT_LT(no->x, yes->x);
    Press(kRight, TickWithPad);
    Press(kCross, TickWithPad);
    Until([] { return g_CardCheckLoop == 0; }, 30, TickWithPad);
    EXPECT_EQ(g_CardCheckLoop, 0);
    EXPECT_EQ(g_SaveCardPort, 0);
    EXPECT_EQ(g_Options.masterVolume, 55);
    EXPECT_EQ(g_Options.musicVolume, 100);
    EXPECT_EQ(g_Options.language, 0);
  }, "0 pad 0 attach 7\n", withOptions, raw);
}

TEST(CardScreens, ASeasonLoadsThroughTheCardScreens) {
  Cards cards;
  const std::string card = cards.Card("a");
  Cards::PutRecord(card, "game slot0", Season(7, 5, 3));
  Cards::PutRecord(card, "game slot3", Season(12, 9, 21));
  fe_GameSlotRecord damaged = Season(1, 1, 1);
  damaged.first = 5;  // never written by the game: the slot shows as empty
  Cards::PutRecord(card, "game slot5", damaged);
  RunFrontEnd(FrontEndTestDisc(), [] {
    Boot();
    const char* failed = nullptr;
    ASSERT_EQ(fe_BuildPages(&failed), 1) << failed;
    Frames(40);
    g_WeekendSession = 0;
    fe_OpenMemCardLoad();
    ASSERT_TRUE(Until([] { return mc_Manager::PeekCardPresent(0) == 1; }, 200));
    Frames(20);
    Press(kCross);
    ASSERT_EQ(g_ScreenHandler, fe_ScreenSelectFile);
    ASSERT_TRUE(Until([] { return fe_SlotUsed(0) && fe_SlotUsed(3); }, 600));
    EXPECT_FALSE(fe_SlotUsed(5));
    Frames(110);
    Expect("card_select_file_two_slots");
    // Down to slot 1 (empty): accept does nothing but a sound; slot 3 loads.
    Press(kDown);
    Press(kCross);
    EXPECT_EQ(g_ScreenHandler, fe_ScreenSelectFile);
    Press(kDown);
    Press(kDown);
    Press(kCross);
    ASSERT_EQ(g_ScreenHandler, fe_ScreenConfirmLoad);
    // The summary names the driver, his team and the track as the screens show them.
    EXPECT_EQ(TextOf(fe_ConfirmLoadLine(2)), g_DriverDisplayNames[12]);
    EXPECT_EQ(TextOf(fe_ConfirmLoadLine(3)), g_TeamDisplayNames[6]);
    EXPECT_EQ(TextOf(fe_ConfirmLoadLine(4)), Narrow(g_TrackListTexts[9]));
    Press(kLeft);
    Press(kCross);
    ASSERT_EQ(g_ScreenHandler, fe_ScreenLoadSave);
    ASSERT_TRUE(Until([] { return g_ScreenHandler != fe_ScreenLoadSave; }, 300));
    EXPECT_EQ(g_GameMode, 4);
    EXPECT_EQ(g_PlayerDriver, 12);
    EXPECT_EQ(g_TrackIndex, 9);
    EXPECT_EQ(g_WeekendWord, 6);
    EXPECT_EQ(g_ChampSessions, 1) << "a loaded season is under way";
    EXPECT_EQ(g_DriverStandings[0].points, 16);
    EXPECT_EQ(g_GridOrder[0], 21);
    EXPECT_EQ(g_Options.skillLevel, 2) << "the race options come with the season";
    EXPECT_EQ(g_Options.masterVolume, 100) << "the volumes stay";
    EXPECT_EQ(g_CardFileWord1, 3);
    fe_ReleasePages();
  }, "0 pad 0 attach 7\n", card);
}

TEST(CardScreens, ThePopupClosesWhenItsCardIsPulled) {
  Cards cards;
  const std::string card = cards.Card("a");
  RunFrontEnd(FrontEndTestDisc(), [] {
    Boot();
    const char* failed = nullptr;
    ASSERT_EQ(fe_BuildPages(&failed), 1) << failed;
    g_MainMenuActive = 0;  // as the main menu does when it hands over
    fe_SetScreen(fe_ScreenMemCard, g_PageMemCard);
    ASSERT_TRUE(Until([] { return mc_Manager::PeekCardPresent(0) == 1; }, 200));
    Frames(100);
    loc_StringTable* strings = loc_StringTable::Get();
    fe_MessageBox(strings->GetString(722), strings->GetString(723), strings->GetString(725), 0, 0, -1);
    Press(kRight);
    Frames(10);
    Expect("card_popup");
    EXPECT_EQ(g_ScreenHandler, fe_ScreenPopup);
    host::mc::Remove(0);
    ASSERT_TRUE(Until([] { return g_ScreenHandler != fe_ScreenPopup; }, 100));
    EXPECT_EQ(g_PopupAnswer, -1);
    fe_ReleasePages();
  }, "0 pad 0 attach 7\n", card);
}

// The pages built on a booted front end with MAIN up.
void BuildPages() {
  const char* failed = nullptr;
  ASSERT_EQ(fe_BuildPages(&failed), 1) << failed;
}

// Front-end frames that run the screen's handler and the main menu's update with the
// front end's buttons as given, without drawing the pages (the card thread runs as in
// a drawn frame): the long card waits stay quick.
void Light(int n, u32 buttons = 0) {
  for (int i = 0; i < n; ++i) {
    InFrame([buttons] {
      g_FePrevButtons = g_FeButtons;
      g_FeButtons = buttons;
      if (const fe_ScreenHandler handler = g_ScreenHandler) {
        handler(0);
        if (g_ScreenHandler != handler) g_FePrevButtons = g_FeButtons;
      }
      fe_UpdateMainMenu();
    });
  }
}
void LightPress(u32 button) {
  Light(1, button);
  Light(1);
}
bool LightUntil(const std::function<bool()>& done, int most) {
  for (int i = 0; i < most && !done(); ++i) Light(1);
  return done();
}

TEST(QuickLoad, TheNewestSaveOfBothCardsLoadsFromTheMainMenu) {
  Cards cards;
  const std::string a = cards.Card("a"), b = cards.Card("b");
  Cards::PutRecord(a, "game slot0", Season(7, 5, 3));
  Cards::PutRecord(a, "game slot3", Season(12, 9, 21));
  // The same date on port 1, in the same slot: port 0's save is offered, and loaded
  // although port 1's search has refilled the slot cache since.
  Cards::PutRecord(b, "game slot3", Season(4, 2, 21));
  Cards::PutRecord(b, "game slot1", Season(3, 2, 2));
  RunFrontEnd(FrontEndTestDisc(), [] {
    Boot();
    wx_ProfilesForgetMachine();
    BuildPages();
    ASSERT_EQ(g_ScreenRoot, g_PageMain);
    ASSERT_TRUE(LightUntil([] { return fe_MainMenuAtRest() == 1; }, 100));
    ASSERT_EQ(fe_RingAction(g_RingCursor), FE_RING_QUICKLOAD);
    LightPress(FE_BUTTON_CROSS);
    ASSERT_EQ(g_ScreenHandler, fe_ScreenQuickLoad);
    EXPECT_EQ(g_ScreenRoot, g_PageQuickLoad);
    EXPECT_TRUE(g_CardIconFlags & kCardIconShow);
    ASSERT_TRUE(LightUntil([] { return g_ScreenHandler != fe_ScreenQuickLoad; }, 600));
    ASSERT_EQ(g_ScreenHandler, fe_ScreenConfirmLoad);
    EXPECT_EQ(fe_QuickLoadBestPort(), 0);
    float x = 0, y = 0;
    int alpha = 0;
    fe_CardIconState(&x, &y, &alpha);
    EXPECT_EQ(y, 49.0f) << "the icon has risen";
    EXPECT_EQ(alpha, 128);
    LightPress(FE_BUTTON_LEFT);
    LightPress(FE_BUTTON_CROSS);
    ASSERT_EQ(g_ScreenHandler, fe_ScreenLoadSave);
    EXPECT_TRUE(g_CardIconFlags & kCardIconSendAway);
    ASSERT_TRUE(LightUntil([] { return g_ScreenHandler != fe_ScreenLoadSave; }, 300));
    EXPECT_EQ(g_ScreenHandler, fe_ScreenRaceWeekend);
    EXPECT_EQ(g_GameMode, 4);
    EXPECT_EQ(g_PlayerDriver, 12);
    EXPECT_EQ(g_TrackIndex, 9);
    // The icon has flown off to the right and waits at the foot again.
    EXPECT_EQ(g_CardIconFlags, 0);
    fe_CardIconState(&x, &y, &alpha);
    EXPECT_EQ(x, 57.0f);
    EXPECT_EQ(y, 480.0f);
    EXPECT_EQ(alpha, 0);
    fe_ReleasePages();
  }, "0 pad 0 attach 7\n", a, b);
}

// The quick load from a booted front end with MAIN up: the screen, frames until it has
// moved on, and the driver of the save it offers (-1 when it shows ERROR REPORT, whose
// text is then in *error). Either way it goes back to MAIN and its ring.
int QuickLoadOffer(int* error, void (*during)() = nullptr) {
  g_MainMenuActive = 0;
  EXPECT_EQ(fe_GoToScreen(FE_SCREEN_QUICKLOAD), 1);
  g_MainMenuActive = 0;
  if (during) during();
  EXPECT_TRUE(LightUntil([] { return g_ScreenHandler != fe_ScreenQuickLoad; }, 800));
  int driver = -1;
  *error = 0;
  if (g_ScreenHandler == fe_ScreenErrorReport) {
    *error = fe_ErrorReportText();
    LightPress(FE_BUTTON_CROSS);
  } else {
    EXPECT_EQ(g_ScreenHandler, fe_ScreenConfirmLoad);
    // The save offered is the one the slot cache holds for loading: the newest.
    int newest[6] = {};
    for (int slot = 0; slot < kFeGameSlots; ++slot) {
      const fe_GameSlotRecord* r = fe_SlotRecord(slot);
      if (!fe_SlotUsed(slot) || !fe_IsSaveNewer(*r, newest)) continue;
      driver = r->driver;
      std::memcpy(newest, r->date, sizeof newest);
    }
    LightPress(FE_BUTTON_TRIANGLE);  // no
  }
  EXPECT_EQ(g_ScreenRoot, g_PageMain);
  EXPECT_EQ(g_ScreenHandler, nullptr);
  EXPECT_EQ(g_MainMenuActive, 1);
  return driver;
}

TEST(QuickLoad, OffersALaterSaveOnPortOneAndStartsAgainWhenACardIsSwapped) {
  Cards cards;
  const std::string a = cards.Card("a"), b = cards.Card("b");
  static std::string swapped;
  swapped = cards.Card("c");
  Cards::PutRecord(a, "game slot2", Season(7, 5, 3));
  Cards::PutRecord(b, "game slot5", Season(9, 6, 21));
  Cards::PutRecord(swapped, "game slot8", Season(15, 1, 25));
  RunFrontEnd(FrontEndTestDisc(), [] {
    Boot();
    BuildPages();
    int error = 0;
    EXPECT_EQ(QuickLoadOffer(&error), 9);
    EXPECT_EQ(fe_QuickLoadBestPort(), 1);
    // Port 1's card swapped while it is searched: the search starts again.
    EXPECT_EQ(QuickLoadOffer(&error, [] {
                ASSERT_TRUE(LightUntil([] { return fe_QuickLoadState() == 4; }, 600));
                std::string why;
                ASSERT_TRUE(host::mc::Insert(1, swapped, &why)) << why;
                ASSERT_TRUE(LightUntil([] { return fe_QuickLoadState() < 3; }, 60)) << "the search starts again";
              }),
              15);
    EXPECT_EQ(fe_QuickLoadBestPort(), 1);
    fe_ReleasePages();
  }, "0 pad 0 attach 7\n", a, b);
}

TEST(QuickLoad, ReportsNoCardAndNoSave) {
  Cards cards;
  static std::string empty;
  empty = cards.Card("empty");
  RunFrontEnd(FrontEndTestDisc(), [] {
    Boot();
    BuildPages();
    int error = 0;
    EXPECT_EQ(QuickLoadOffer(&error), -1);
    EXPECT_EQ(error, 594);
    std::string why;
    ASSERT_TRUE(host::mc::Insert(1, empty, &why)) << why;
    EXPECT_EQ(QuickLoadOffer(&error), -1);
    EXPECT_EQ(error, 599);
    fe_ReleasePages();
  }, "0 pad 0 attach 7\n");
}

TEST(CardScreens, TheWeekendsSaveRowWritesAGameSlotAndComesBack) {
  Cards cards;
  const fs::path blank = cards.root / "blank";
  fs::create_directories(blank);
  RunFrontEnd(FrontEndTestDisc(), [] {
    Boot();
    wx_ProfilesForgetMachine();
    BuildPages();
    g_MainMenuActive = 0;
    g_GameMode = 4;
    g_TrackIndex = g_ModeTrack[4] = 3;
    g_WeekendWord = 3;
    g_PlayerDriver = g_HumanDrivers[0] = 11;
    fe_SetScreen(fe_ScreenRaceWeekend, g_PageRaceWeekend);
    ASSERT_EQ(g_WeekendSession, 4);
    for (int i = 0; i < 3; ++i) LightPress(FE_BUTTON_DOWN);
    ASSERT_EQ(g_WeekendSession, 7);
    LightPress(FE_BUTTON_CROSS);
    ASSERT_EQ(g_ScreenHandler, fe_ScreenMemCard);
    EXPECT_EQ(g_WeekendSession, 7);
    ASSERT_TRUE(LightUntil([] { return mc_Manager::PeekCardPresent(0) == 1; }, 200));
    Light(2);
    LightPress(FE_BUTTON_CROSS);
    ASSERT_EQ(g_ScreenHandler, fe_ScreenSelectFile);
    Light(60);  // the scan of the blank card
    LightPress(FE_BUTTON_CROSS);  // slot 1 is empty: saved at once
    ASSERT_EQ(g_ScreenHandler, fe_ScreenLoadSave);
    ASSERT_TRUE(LightUntil([] { return g_ScreenHandler != fe_ScreenLoadSave; }, 600));
    EXPECT_EQ(g_ScreenHandler, fe_ScreenRaceWeekend);
    EXPECT_EQ(g_WeekendSession, 4) << "the weekend's cursor is back on its next session";

    // The card full to its last cluster: the next weekend's save still overwrites its
    // own slot (asked first), and comes back without an error.
    host::mc::SetCapacity(0, UsedClusters(host::mc::CardDirectory(0)));
    g_WeekendWord = 5;
    fe_SetScreen(fe_ScreenRaceWeekend, g_PageRaceWeekend);
    for (int i = 0; i < 8 && g_WeekendSession != 7; ++i) LightPress(FE_BUTTON_DOWN);
    ASSERT_EQ(g_WeekendSession, 7);
    LightPress(FE_BUTTON_CROSS);
    ASSERT_EQ(g_ScreenHandler, fe_ScreenMemCard);
    Light(4);
    LightPress(FE_BUTTON_CROSS);
    ASSERT_EQ(g_ScreenHandler, fe_ScreenSelectFile);
    Light(60);  // the scan
    EXPECT_EQ(fe_SlotUsed(0), 1);
    EXPECT_EQ(mc_Manager::GetFreeBytes(0), 0);
    LightPress(FE_BUTTON_CROSS);  // slot 1, a save: overwrite it?
    ASSERT_EQ(g_ScreenHandler, fe_ScreenConfirmLoad);
    LightPress(FE_BUTTON_LEFT);
    LightPress(FE_BUTTON_CROSS);
    ASSERT_EQ(g_ScreenHandler, fe_ScreenLoadSave);
    ASSERT_TRUE(LightUntil([] { return g_ScreenHandler != fe_ScreenLoadSave; }, 600));
    EXPECT_EQ(g_ScreenHandler, fe_ScreenRaceWeekend) << "error text " << fe_ErrorReportText();
    fe_ReleasePages();
  }, "0 pad 0 attach 7\n", blank.string());
  std::ifstream in(blank / "BAQRTU-82731" / "game slot0", std::ios::binary);
  ASSERT_TRUE(in.good());
  fe_GameSlotRecord saved{};
  in.read(reinterpret_cast<char*>(&saved), sizeof saved);
  EXPECT_EQ(in.gcount(), static_cast<std::streamsize>(sizeof saved));
  EXPECT_EQ(saved.season, 1);
  EXPECT_EQ(saved.weekendWord, 5) << "the second save, over the first";
  EXPECT_EQ(saved.driver, 11);
  EXPECT_EQ(saved.track, 3);
}

// A card with options read at start-up: its settings and the gallery's earlier unlock
// stay through a season won to its end (the season's last page works on them and saves
// them back with the new unlock), and MEM CARD's Back afterwards is MAIN again, not the
// season's last page with its reward a second time.
TEST(CardScreens, TheCardsOptionsAndUnlocksOutliveTheSeasonsEnd) {
  Cards cards;
  const std::string card = cards.Card("a");
  OptionsRecord saved = Options_StartValues();
  saved.skillLevel = 1;
  saved.masterVolume = 55;
  saved.unlockBits = 1 | 2;  // the credits and the first picture set, won before
  Cards::PutRecord(card, "options", saved);
  RunFrontEnd(FrontEndTestDisc(), [] {
    Boot();
    wx_ProfilesForgetMachine();
    fe_InstallInputHandlers();
    ASSERT_EQ(fe_BuildCardCheckPages(), 1);
    g_CardCheckLoop = 1;
    fe_SetScreen(fe_ScreenBootCardCheck, fe_BootCardPage());
    ASSERT_TRUE(Until([] { return fe_BootCardResult(0) == 4; }, 600, TickWithPad));
    Frames(10, TickWithPad);
    Press(kCross, TickWithPad);  // port 0: use it?
    Press(kRight, TickWithPad);
    Press(kCross, TickWithPad);  // yes
    ASSERT_TRUE(Until([] { return g_CardCheckLoop == 0; }, 30, TickWithPad));
    ASSERT_EQ(g_SaveCardPort, 0);
    EXPECT_EQ(g_OptionsLastSaved.masterVolume, 55) << "the card's options are the last saved";

    // The season's last race is over, won by the player at skill level 1: the front end
    // comes back on the season's last page, which unlocks the set of level 1.
    g_GameMode = 4;
    g_ModeTrack[4] = 16;
    g_WeekendWord = 6;
    g_ChampSessions = 9;
    g_PlayerDriver = g_HumanDrivers[0] = 5;
    g_DriverStandings[0] = {5, 80};
    g_DriverStandings[1] = {0, 70};
    BuildPages();
    ASSERT_EQ(g_ScreenHandler, fe_ScreenRaceWeekend2);
    EXPECT_EQ(g_Options.unlockBits, 1 | 2 | 4);
    EXPECT_EQ(g_Options.masterVolume, 55);
    // The exit row saves the options to the card first: over the card's own.
    LightPress(FE_BUTTON_CROSS);
    ASSERT_TRUE(LightUntil([] { return g_ScreenHandler == fe_ScreenPopup; }, 300));
    LightPress(FE_BUTTON_RIGHT);
    LightPress(FE_BUTTON_CROSS);  // yes, overwrite
    ASSERT_TRUE(LightUntil([] { return g_ScreenRoot == g_PageMain; }, 600));
    EXPECT_EQ(g_Options.unlockBits, 1 | 2 | 4);
    EXPECT_EQ(g_Options.masterVolume, 55);
    EXPECT_EQ(g_Options.skillLevel, 1);

    // MEM CARD from the ring, and Back.
    fe_OpenMemCardLoad();
    ASSERT_EQ(g_ScreenHandler, fe_ScreenMemCard);
    LightPress(FE_BUTTON_TRIANGLE);
    EXPECT_EQ(g_ScreenRoot, g_PageMain);
    EXPECT_EQ(g_ScreenHandler, nullptr);
    EXPECT_EQ(g_MainMenuActive, 1);
    EXPECT_EQ(g_ChampScreenWord, 0) << "the season's last page stays closed";
    EXPECT_EQ(g_Options.unlockBits, 1 | 2 | 4);
    fe_ReleasePages();
  }, "0 pad 0 attach 7\n", card);
  std::ifstream in(fs::path(card) / "BAQRTU-82731" / "options", std::ios::binary);
  ASSERT_TRUE(in.good());
  OptionsRecord back{};
  in.read(reinterpret_cast<char*>(&back), sizeof back);
  EXPECT_EQ(back.unlockBits, 1 | 2 | 4);
  EXPECT_EQ(back.masterVolume, 55);
  EXPECT_EQ(back.skillLevel, 1);
}

// Saving to an unformatted card: SELECT FILE offers a format, and "no" goes back to
// MEM CARD rather than asking again.
TEST(CardScreens, SelectFilesFormatQuestionCanBeDeclined) {
  Cards cards;
  const std::string raw = cards.Unformatted("b");
  RunFrontEnd(FrontEndTestDisc(), [] {
    Boot();
    wx_ProfilesForgetMachine();
    BuildPages();
    g_MainMenuActive = 0;
    g_GameMode = 4;
    g_TrackIndex = g_ModeTrack[4] = 3;
    g_WeekendWord = 3;
    g_PlayerDriver = g_HumanDrivers[0] = 11;
    fe_SetScreen(fe_ScreenRaceWeekend, g_PageRaceWeekend);
    for (int i = 0; i < 8 && g_WeekendSession != 7; ++i) LightPress(FE_BUTTON_DOWN);
    ASSERT_EQ(g_WeekendSession, 7);
    LightPress(FE_BUTTON_CROSS);
    ASSERT_EQ(g_ScreenHandler, fe_ScreenMemCard);
    ASSERT_TRUE(LightUntil([] { return mc_Manager::PeekCardPresent(0) == 1; }, 200));
    Light(2);
    LightPress(FE_BUTTON_CROSS);
    ASSERT_EQ(g_ScreenHandler, fe_ScreenSelectFile);
    ASSERT_TRUE(LightUntil([] { return g_ScreenHandler == fe_ScreenPopup; }, 200)) << "the format question";
    LightPress(FE_BUTTON_CROSS);  // "no" is the answer first shown
    EXPECT_EQ(g_PopupAnswer, 0);
    EXPECT_EQ(g_ScreenHandler, fe_ScreenMemCard);
    Light(10);
    EXPECT_EQ(g_ScreenHandler, fe_ScreenMemCard) << "the question does not come back";
    EXPECT_FALSE(mc_Manager::IsFormatted(0));
    fe_ReleasePages();
  }, "0 pad 0 attach 7\n", raw);
}

TEST(CardScreens, SlotRowsDateBySession) {
  fe_GameSlotRecord r = Season(0, 0, 3);
  char row[48];
  fe_SlotRowText(row, sizeof row, 2, &r, 0);
  EXPECT_STREQ(row, "03: 03/03/2001 09:05:07");
  fe_SlotRowText(row, sizeof row, 2, &r, 1);
  EXPECT_STREQ(row, "03: 2001/03/03 09:05:07");
  fe_SlotRowText(row, sizeof row, 8, nullptr, 1);
  EXPECT_STREQ(row, "09: ");
  struct Case {
    int word, text;
  } cases[] = {{-1, 607}, {0, 608}, {6, 530}, {7, 607}, {-2, 530}, {-3, 483}, {-9, 607}};
  for (const Case& c : cases) EXPECT_EQ(fe_NextSessionText(c.word), c.text) << c.word;
  const int earlier[6] = {1, 3, 3, 9, 5, 6}, same[6] = {1, 3, 3, 9, 5, 7}, later[6] = {1, 4, 1, 0, 0, 0};
  EXPECT_TRUE(fe_IsSaveNewer(r, earlier));
  EXPECT_FALSE(fe_IsSaveNewer(r, same));
  EXPECT_FALSE(fe_IsSaveNewer(r, later));
}

}  // namespace
