// The game's boot in each region, headless: the start-up pages in the region's order,
// the language choice, the memory-card check (no card: go on without one) and the first
// entry of the front end, whose press-start page hands over to MAIN; idle on MAIN then
// starts the attract race. A pad plugged in by the input script is worked by the test
// as a player would: it presses accept on the language and card screens and start on the
// press-start page. Each page is compared with its golden picture once it stands; the
// hand-over ends on the loading page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/iop/iop_Modules.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/system/sys_StartUp.h"
#include "frontend/FrontEnd_StartUp.h"
#include "frontend/card/mc_Manager.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/screens/fe_ScreenBootCardCheck.h"
#include "frontend/screens/fe_ScreenLanguage.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/screens/fe_ScreenPopup.h"
#include "game/app/Game_StartUp.h"
#include "game/app/game_FrontEnd.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "platform/inputscript/InputScript.h"
#include "platform/machine/EeGameCode.h"
#include "platform/machine/Machine.h"
#include "platform/pad/PadHost.h"
#include "render/device/Render_StartUp.h"
#include "render/device/Renderer.h"
#include "render/texture/gfx_TextureRecord.h"
#include "tests/support/DiscImage.h"
#include "tests/support/GoldenImage.h"
#include "tools/frontend/FrontEndDisc.h"
#include "tools/strings/StringTableWriter.h"
#include "world/weather/World_StartUp.h"

namespace {

const iso::Tree& BootDisc() {
  static const iso::Tree tree = [] {
    iso::Tree t;
    strings::AddLanguageFiles(t);
    fedata::AddFrontEndData(t);
    return t;
  }();
  return tree;
}

// The pad's raw held bits.
constexpr u16 kStart = 0x0008;
constexpr u16 kCross = 0x4000;
constexpr u16 kRight = 0x0020;

// What the front end shows at a pad read: a start-up page by its root's name and
// picture ("+prompt" when it carries the press-start prompt), or the screen of the
// handler in force.
std::string ShownKey() {
  if (const fe_Gadget* page = fe_StepPage()) {
    const auto* p = static_cast<const fe_GadgetPage*>(page);
    std::string key = p->name;
    if (p->background) {
      const std::string file = p->background->name;
      key += ":" + file.substr(file.find_last_of("/\\") + 1);
    }
    if (page->child) key += "+prompt";
    return key;
  }
  if (g_ScreenHandler == fe_ScreenLanguage) return "language";
  if (g_ScreenHandler == fe_ScreenBootCardCheck || g_ScreenHandler == fe_ScreenPopup) return "cardcheck";
  if (!g_ScreenHandler && g_ScreenRoot && g_ScreenRoot == g_PageMain) return "main";
  return "";
}

struct Shown {
  std::string key;
  unsigned long long firstField;
  host::gs::Picture picture;
  bool captured = false;
};
std::vector<Shown>* s_Shown = nullptr;

// The field after which a page's picture is taken: start-up pages once their first
// frames are up, screens once their cross-fade is over.
unsigned long long CaptureAfter(const std::string& key) {
  if (key == "language" || key == "cardcheck") return 104;
  return 6;
}

// Runs at every pad library call, on the game's thread: notes what is shown, takes its
// picture, and works the pad.
void Observe() {
  host::script::ApplyDueCues();
  host::HostCodeScope scope;
  const std::string key = ShownKey();
  if (key.empty()) return;
  const unsigned long long field = host::FieldCount();
  if (s_Shown->empty() || s_Shown->back().key != key) s_Shown->push_back({key, field, {}, false});
  Shown& shown = s_Shown->back();
  const unsigned long long age = field - shown.firstField;
  if (!shown.captured && age >= CaptureAfter(key)) {
    shown.picture = host::display::CurrentPicture();
    shown.captured = true;
  }
  // A press held for two fields every eight, once the screen has stood long enough for
  // its picture: accept on the language screen; on the card check accept (no card: the
  // check looks again, then asks whether to go on without one) and on its question
  // "yes" (right, then accept); start on the press-start page.
  u16 held = 0;
  const bool press = age >= CaptureAfter(key) + 2 && age % 8 < 2;
  if (key == "language" && press) held = kCross;
  if (key == "cardcheck" && press) held = g_ScreenHandler == fe_ScreenPopup && g_PopupAnswer == 0 ? kRight : kCross;
  if (key.find("+prompt") != std::string::npos && press) held = kStart;
  host::pad::SetButtons(0, held);
}

struct BootCase {
  int region;
  std::vector<std::string> order;
};

const BootCase kBoots[] = {
    {0,
     {"WEBADDRESS:webaddress_eu", "LEGAL:legalscreen2", "START:pressstart", "language", "cardcheck",
      "START:pressstart+prompt", "main", "START:pressstart"}},
    {1,
     {"START:ntscpressstart", "cardcheck", "WEBADDRESS:webaddress_us", "LEGAL:legalscreen_NTSC",
      "LEGAL:legal_new_NTSC", "START:ntscpressstart+prompt", "main", "START:ntscpressstart"}},
    {2,
     {"START:ntscpressstart", "language", "cardcheck", "WEBADDRESS:webaddress_jp", "LEGAL:legalscreen_NTSC",
      "LEGAL:legal_new_NTSC", "START:ntscpressstart+prompt", "main", "START:ntscpressstart"}},
};

std::string GoldenName(int region, std::string key) {
  for (char& c : key)
    if (c == ':' || c == '+') c = '_';
  return std::string(VANTRA_FRONTEND_GOLDEN_DIR) + "/boot_region" + std::to_string(region) + "_" + key + ".png";
}

}  // namespace

class FrontEndBoot : public ::testing::TestWithParam<BootCase> {};

TEST_P(FrontEndBoot, ThroughTheRegionsPagesToTheFrontEnd) {
  const BootCase& boot = GetParam();
  {
    std::vector<Shown> shown;
    s_Shown = &shown;
    host::MachineOptions options;
    options.maxSeconds = 60;  // the boot takes about 20 s of machine time
    int demoRace = -1, firstVisit = -1;
    const host::RunResult r = testsupport::RunMachineWithDisc("feboot", &BootDisc(), options, [&] {
      Sys_StartUp();
      Render_StartUp();
      World_StartUp();
      Game_StartUp();
      iop_Modules::Get();
      if (Renderer::Get()->Init() != 1) return 1;
      g_Region = boot.region;
      host::pad::SetCueHook(&Observe);
      mc_Manager::Start();
      Game_BootFrontEnd();
      // Long enough for the press on the press-start page to fall inside it.
      g_AttractFrames = 20;
      fe_Run();
      demoRace = g_DemoRace;
      firstVisit = g_FeFirstVisit;
      return 0;
    }, true, testsupport::kPadInPortZero);
    s_Shown = nullptr;
    ASSERT_EQ(r.status, 0) << r.text;
    // Start was pressed, then MAIN stood idle.
    EXPECT_EQ(demoRace, 1);
    EXPECT_EQ(firstVisit, 0);
    std::vector<std::string> order;
    for (const Shown& s : shown) order.push_back(s.key);
    EXPECT_EQ(order, boot.order);
    std::set<std::string> compared;
    for (const Shown& s : shown) {
      // MAIN is not a start-up page; the loading page at the end is the first loading
      // page again.
      if (s.key == "main" || !compared.insert(s.key).second) continue;
      ASSERT_TRUE(s.captured) << s.key;
      testsupport::ExpectGolden(s.picture, GoldenName(boot.region, s.key));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Regions, FrontEndBoot, ::testing::ValuesIn(kBoots),
                         [](const ::testing::TestParamInfo<BootCase>& region) {
                           return "Region" + std::to_string(region.param.region);
                         });
