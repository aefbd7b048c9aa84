// From the press-start page to a started race through the front end, as a player with a
// pad would go: start, the ring's race item, RACE's single race, TRACK SELECT's first
// circuit, the grid's hint box and the grid; the front end hands over and the game flow
// starts the single race on the chosen circuit with the edited grid.
//
// The pad is worked by the test through the pad library's cue hook: each step waits
// until its screen is up and the main menu's ring stands still, then presses its button
// for two fields.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/console/con_Console.h"
#include "core/iop/iop_Modules.h"
#include "core/files/RaceNames.h"
#include "core/files/fs_FileSystem.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/text/loc_StringTable.h"
#include "frontend/card/mc_Manager.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/runtime/fe_Screens.h"
#include "frontend/screens/fe_ScreenMain.h"
#include "frontend/screens/fe_ScreenPopup.h"
#include "game/app/Game_StartUp.h"
#include "game/app/game_Application.h"
#include "game/app/game_FrontEnd.h"
#include "frontend/screens/fe_ScreenBootCardCheck.h"
#include "frontend/screens/fe_ScreenLanguage.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "platform/inputscript/InputScript.h"
#include "platform/machine/EeGameCode.h"
#include "platform/machine/Machine.h"
#include "platform/pad/PadHost.h"
#include "render/device/Renderer.h"
#include "server/ai/ai_Tracking.h"
#include "server/race/race_LapTracker.h"
#include "tests/support/DiscImage.h"
#include "tests/support/RaceTicks.h"
#include "tools/circuit/CircuitFiles.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/descriptions/DescriptionWriter.h"
#include "tools/descriptions/SetupWriter.h"
#include "tools/frontend/FrontEndDisc.h"
#include "tools/landscape/LandscapeGenerator.h"
#include "tools/mkdisc/DemoDisc.h"
#include "tools/mkdisc/PackArchive.h"
#include "tools/model/CarModels.h"
#include "tools/model/WheelFiles.h"
#include "tools/strings/StringTableWriter.h"
#include "tools/track/CarShapes.h"
#include "tools/wad/PackWriter.h"

namespace {

// The pad's raw held bits.
constexpr u16 kStart = 0x0008;
constexpr u16 kRight = 0x0020;
constexpr u16 kLeft = 0x0080;
constexpr u16 kCross = 0x4000;

// What the front end shows: the press-start page, a pop-up, or a screen id.
constexpr int kPressStart = 100;
constexpr int kPopup = 101;
int Shown() {
  if (const fe_Gadget* page = fe_StepPage()) return page->child ? kPressStart : -1;
  if (g_ScreenHandler == fe_ScreenPopup) return kPopup;
  if (g_FeRunning == 0) return -1;
  return fe_CurrentScreenId();
}

struct Step {
  int screen;
  u16 button;
};
const std::vector<Step>* s_Steps = nullptr;
std::size_t s_Next = 0;
unsigned long long s_Since = 0;  // the field the step's screen was first seen (0 none)
unsigned long long s_ReleaseAt = 0;

// The boot's screens before the front end runs: accept on the language choice, and on
// the card check (no card: go on without one, "yes" is right then accept).
unsigned long long s_BootSince = 0;
fe_ScreenHandler s_BootHandler = nullptr;
void WorkBootScreens(unsigned long long field) {
  const bool boot = g_ScreenHandler == fe_ScreenLanguage || g_ScreenHandler == fe_ScreenBootCardCheck ||
                    g_ScreenHandler == fe_ScreenPopup;
  if (!boot) {
    s_BootHandler = nullptr;
    host::pad::SetButtons(0, 0);
    return;
  }
  if (g_ScreenHandler != s_BootHandler) {
    s_BootHandler = g_ScreenHandler;
    s_BootSince = field;
  }
  const unsigned long long age = field - s_BootSince;
  u16 held = 0;
  if (age >= 106 && age % 8 < 2)
    held = g_ScreenHandler == fe_ScreenPopup && g_PopupAnswer == 0 ? kRight : kCross;
  host::pad::SetButtons(0, held);
}

void Observe() {
  host::script::ApplyDueCues();
  host::HostCodeScope scope;
  const unsigned long long field = host::FieldCount();
  if (!g_FeRunning && !fe_StepPage()) {
    WorkBootScreens(field);
    return;
  }
  if (s_ReleaseAt != 0) {
    if (field < s_ReleaseAt) return;
    host::pad::SetButtons(0, 0);
    s_ReleaseAt = 0;
    s_Since = 0;
    return;
  }
  if (s_Next >= s_Steps->size()) return;
  const Step& step = (*s_Steps)[s_Next];
  if (Shown() != step.screen || (step.screen == FE_SCREEN_MAIN && !fe_MainMenuAtRest())) {
    s_Since = 0;
    return;
  }
  if (s_Since == 0) s_Since = field;
  // A few fields on the screen (past a cross-fade's first frames), then the press.
  if (field < s_Since + 12) return;
  host::pad::SetButtons(0, step.button);
  s_ReleaseAt = field + 2;
  ++s_Next;
}

int s_Ticks = 0;
int s_RaceTicks = 0;
void RaceTick() {
  ++s_Ticks;
  if (g_GameApp->Server() != nullptr) ++s_RaceTicks;
  // A second of the race is enough to know it runs.
  if (s_RaceTicks >= 60) g_GameApp->SetQuit(1);
  if (s_Ticks % 60 == 0) testsupport::FrameWait();
}

// The single race's circuit: the calendar's first, Australia.
int MelbourneCircuit() {
  for (int i = 0; i < names::kCircuitCount; ++i)
    if (std::string(names::kCircuits[i]) == "melbourn") return i;
  return 0;
}

void RunFromMenu(const std::vector<Step>& steps, const std::function<void()>& check) {
  iso::Tree disc;
  strings::AddLanguageFiles(disc);
  fedata::AddFrontEndData(disc);
  wad::PackWriter pack;
  descriptions::AddDescriptions(pack);
  descriptions::AddSetups(pack);
  track::AddCarShapes(pack);
  const circuit::Circuit melbourne = circuit::Generate(MelbourneCircuit());
  circuit::AddCircuits(pack, {melbourne});
  landscape::AddLandscape(pack, melbourne, MelbourneCircuit());
  // The game asks only the pack for names under "fife": the front end's files go in it
  // as on the demo disc.
  mkdisc::AddFrontEndFilesToPack(disc, pack);
  mkdisc::AddPackArchive(disc, pack);
  model::AddDemoModels(disc);
  model::AddWheelFiles(disc);
  host::MachineOptions options;
  options.maxSeconds = 240;
  s_Steps = &steps;
  s_Next = 0;
  s_Since = s_ReleaseAt = 0;
  s_Ticks = s_RaceTicks = 0;
  const host::RunResult r = testsupport::RunMachineWithDisc("race_from_menu", &disc, options, [&] {
    RunModuleStartups();
    iop_Modules::Get();
    con_Console::Get()->Init();
    fs_FileSystem::Get().AddArchive(mkdisc::kPackArchiveName);
    if (Renderer::Get()->Init() != 1) return 1;
    ai_Tracking::RegisterHandler();
    race_LapTracker::RegisterHandler();
    g_Region = 0;
    host::pad::SetCueHook(&Observe);
    mc_Manager::Start();
    Game_BootFrontEnd();
    g_NumCars = 4;
    game_Application* app = g_GameApp;
    app->SetAutopilot(1);
    app->SetTickHook(&RaceTick);
    app->RunModePass(true);
    app->SetTickHook(nullptr);
    app->SetAutopilot(0);
    host::pad::SetCueHook(nullptr);
    check();
    Renderer::Get()->Shutdown();
    return ::testing::Test::HasFailure() ? 2 : 0;
  }, true, testsupport::kPadInPortZero);
  s_Steps = nullptr;
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace

TEST(RaceFromMenu, ASingleRaceIsChosenAndStarted) {
  const std::vector<Step> steps = {
      {kPressStart, kStart},
      // Ring: from quick load round to the race item (0 -> 5 -> 4 -> 3).
      {FE_SCREEN_MAIN, kLeft},
      {FE_SCREEN_MAIN, kLeft},
      {FE_SCREEN_MAIN, kLeft},
      {FE_SCREEN_MAIN, kCross},
      // RACE: from the test session round to the single race.
      {FE_SCREEN_RACE, kLeft},
      {FE_SCREEN_RACE, kCross},
      {FE_SCREEN_TRACK_SELECT, kCross},
      {kPopup, kCross},  // the grid's hint
      {FE_SCREEN_QR_GRID, kRight},  // driver 0 one place back
      {FE_SCREEN_QR_GRID, kCross},
  };
  RunFromMenu(steps, [] {
    EXPECT_EQ(s_Next, 11u);
    EXPECT_EQ(g_DemoRace, 0);
    EXPECT_EQ(g_GameMode, 0);
    EXPECT_EQ(g_TrackIndex, 0);
    // The edited grid: driver 0 moved from slot 15 to 16.
    EXPECT_EQ(g_SeasonDrivers[16], 0);
    // The race ran for a second.
    EXPECT_GE(s_RaceTicks, 60);
  });
}

