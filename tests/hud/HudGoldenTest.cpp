// Pictures drawn through the real render path: the gauges over a still frame, the fader
// halfway through its fade-in, a three-item list menu open over the frame in regions
// 0 and 2 (jig font, upper case), and the split-screen HUD.
#include <gtest/gtest.h>

#include <functional>

#include "core/system/Region.h"
#include "core/system/sys_FrameTimer.h"
#include "hud/gui/menu_ListMenu.h"
#include "hud/hud_Fader.h"
#include "hud/hud_PlayerHud.h"
#include "hud/hud_SplitHud.h"
#include "platform/machine/Machine.h"
#include "render/camera/cam_Manager.h"
#include "render/device/Renderer.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "tests/hud/HudTestMachine.h"
#include "tests/support/StillCamera.h"

namespace {

void Frame() {
  cam_Manager::Get()->Update(1.0f / 60.0f);
  cam_Manager::Get()->RenderFrame();
  cam_Manager::Get()->PostRender();
}

// Lap 2 of 20 of a race: third of 10, 27.8 m/s at 10,500 of 18,000 rpm, 1.5 laps of
// fuel, 95 s into the race and 5 s into the lap, a best lap, and both gap panels in
// place.
void LapTwo(hud_PlayerHud& hud) {
  hud_PlayerHud::Readout& r = hud.m_Readout;
  r.speed = 27.8f;
  r.rpm = 10500.0f;
  r.maximumRpm = 18000.0f;
  r.gear = 3;
  r.fuel = 3.0f;
  r.fuelPerLap = 2.0f;
  r.raceMs = 95000;
  r.sessionKind = 7;
  r.laps = 20;
  r.drivers = 10;
  r.carsRunning = 10;
  r.racePosition = 2;
  r.lapNumber = 2;
  r.lapStart = 90000;
  r.bestLap = 83456;
  r.ahead = {"Castell", "BOREALIS", 1234, 0, 94000, 0};
  r.behind = {"Brevik", "ARCADIA", 2345, 0, 94000, 2};
  r.partState = 0x2F;
  r.map.player = {1, 200.0f, 300.0f, 2, 0};
  r.map.leader = {1, -400.0f, 600.0f, 0, 0};
  r.map.ahead = {1, 100.0f, -200.0f, 1, 0};
  r.map.behind = {1, 500.0f, 100.0f, 3, 0};
}

// Shows the last frame and returns the picture.
host::gs::Picture Shown() {
  host::ConsumeTime(2 * host::kFieldNs);
  return host::display::CurrentPicture();
}

// Runs body on a HUD machine over the road backdrop, seen from a still camera that is
// the current one while body runs.
void OverTheRoad(const std::function<void(testsupport::StillCamera&)>& body) {
  RunHudMachine([&] {
    testsupport::RoadBackdrop backdrop;
    testsupport::StillCamera still;
    cam_Manager::Get()->Add(&still);
    cam_Manager::Get()->Select(&still);
    body(still);
    cam_Manager::Get()->Remove(&still);
  });
}

}  // namespace

TEST(HudGolden, GaugesAtLapTwo) {
  host::gs::Picture picture;
  OverTheRoad([&](testsupport::StillCamera&) {
    hud_PlayerHud* hud = new hud_PlayerHud(10, 1);  // with the track map of row 10
    LapTwo(*hud);
    for (int i = 0; i < 3; ++i) Frame();
    picture = Shown();
    delete hud;
  });
  ExpectHudGolden(picture, "gauges_lap2.png");
}

TEST(HudGolden, FaderAtFrameTen) {
  host::gs::Picture picture;
  OverTheRoad([&](testsupport::StillCamera&) {
    hud_PlayerHud hud;
    LapTwo(hud);
    hud_Fader fader;  // starts black and clears
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FLOAT_EQ(fader.m_Alpha, 0.5f);
    picture = Shown();
  });
  ExpectHudGolden(picture, "fader_frame10.png");
}

namespace {

// A three-item menu that keeps the picture once it has been open and still for a while.
struct Pictured : menu_ListMenu {
  explicit Pictured(const int* items) : menu_ListMenu(90, items, 3, 0, 0, 0, 0, 1) {}
  using menu_ListMenu::Update;
  void Update() override {
    menu_ListMenu::Update();
    if (++frames == 45) {
      picture = Shown();
      SetResult(1);
    }
  }
  int frames = 0;
  host::gs::Picture picture;
};

void MenuOverTheFrame(int region, const char* golden) {
  host::gs::Picture picture;
  OverTheRoad([&](testsupport::StillCamera& still) {
    g_Region = region;
    LoadLanguages();
    sys_FrameTimer::Start();
    hud_PlayerHud hud;
    LapTwo(hud);
    static const int kItems[3] = {91, 92, 101};
    Pictured* menu = new Pictured(kItems);
    EXPECT_EQ(menu->Run(), 1);
    EXPECT_EQ(menu->Phase(), 5);
    picture = menu->picture;
    delete menu;
    EXPECT_EQ(cam_Manager::Get()->GetCurrent(), &still);
    g_Region = 0;
  });
  ExpectHudGolden(picture, golden);
}

}  // namespace

TEST(HudGolden, ListMenuOverARaceFrame) { MenuOverTheFrame(0, "list_menu_region0.png"); }

TEST(HudGolden, ListMenuOverARaceFrameInRegionTwo) { MenuOverTheFrame(2, "list_menu_region2.png"); }

TEST(HudGolden, SplitHudOfTwoCars) {
  host::gs::Picture picture;
  OverTheRoad([&](testsupport::StillCamera&) {
    // Lap 3 of 20 of 10 drivers: the bottom car leads, the top one 1.2 s behind it with
    // its shift light on and a best lap set long ago.
    hud_SplitHud* hud = new hud_SplitHud(20, 10);
    hud->m_Now = 40000;
    hud->m_Cars[0] = {0, 3, 3, 30000, 0, 83456, 0, 5, 17500.0f, 1900.0f, 61.0f, 0, 0, 1200};
    hud->m_Cars[1] = {0, 2, 3, 29000, 0, 82100, 0, -1, 4000.0f, 1900.0f, 4.5f, 0, 0, 900};
    for (int i = 0; i < 3; ++i) Frame();
    picture = Shown();
    delete hud;
  });
  ExpectHudGolden(picture, "split_hud.png");
}

// The top car's session over before its finish: its result banner across its half.
TEST(HudGolden, SplitHudResultBanner) {
  host::gs::Picture picture;
  OverTheRoad([&](testsupport::StillCamera&) {
    hud_SplitHud* hud = new hud_SplitHud(20, 10);
    hud->m_Now = 40000;
    hud->m_Cars[0] = {0, 3, 3, 30000, 0, 83456, 0, 0, 0.0f, 1900.0f, 0.0f, 1, 0, 1200};
    hud->m_Cars[1] = {0, 2, 3, 29000, 0, 82100, 0, 4, 14000.0f, 1900.0f, 52.0f, 0, 0, 900};
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(hud->LastShown().banner[0], 1);
    picture = Shown();
    delete hud;
  });
  ExpectHudGolden(picture, "split_hud_banner.png");
}

