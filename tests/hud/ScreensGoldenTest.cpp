// Pictures of the race screens drawn through the real render path over a still frame:
// the timing screen, the classification's first page, the podium once its veil has
// lifted, and the replay director strip.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "hud/display/hud_DisplayMode.h"
#include "hud/hud_DirectorBar.h"
#include "hud/screens/scr_Podium.h"
#include "hud/screens/scr_RaceClassification.h"
#include "hud/screens/scr_SessionPause.h"
#include "render/camera/cam_Camera.h"
#include "render/camera/cam_SceneCamera.h"
#include "render/camera/cam_Manager.h"
#include "render/device/Renderer.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "platform/machine/Machine.h"
#include "tests/hud/HudTestMachine.h"
#include "tools/texture/TextureWriter.h"

namespace {

// Sky, grass and a grey road (layer 0).
struct Backdrop : scn_Renderable {
  // Layer 0 puts the backdrop in the scene with the screens under test; it paints three opaque
  // fills (alpha byte 0xFF) for sky, grass and road.
  Backdrop() : scn_Renderable(0) {}
  void Draw() override {
    gfx_Draw* d = gfx_Draw::Get();
    d->FillRect(0xFF4A78B0, 0.0f, 0.0f, 512.0f, 200.0f);
    d->FillRect(0xFF2E6B2A, 0.0f, 200.0f, 512.0f, 312.0f);
    d->FillRect(0xFF5A5A5A, 160.0f, 200.0f, 192.0f, 312.0f);
  }
};

// A scene camera with no behaviour of its own, only a name, so OverTheFrame can register either
// "still" or "railcam".
struct Still : cam_SceneCamera {
  explicit Still(const char* name = "still") : cam_SceneCamera(name) {}
};

// One camera-manager cycle at 1/60 s: Update, then RenderFrame, then PostRender, in that order.
void Frame() {
  cam_Manager::Get()->Update(1.0f / 60.0f);
  cam_Manager::Get()->RenderFrame();
  cam_Manager::Get()->PostRender();
}

// Advances host time by two fields, then reads the picture the display is showing.
host::gs::Picture Shown() {
  host::ConsumeTime(2 * host::kFieldNs);
  return host::display::CurrentPicture();
}

// Runs body over the still frame and returns the picture it leaves.
host::gs::Picture OverTheFrame(const std::function<void()>& body, const iso::Tree* disc = nullptr,
                               const char* camera = "still") {
  host::gs::Picture picture;
  // The disc, if given, is handed to RunHudMachine so the body can load files from it; nullptr
  // uses none.
  RunHudMachine(
      [&] {
        // The backdrop lives for the whole body, so every frame the body renders has it behind the
        // screen under test.
        Backdrop backdrop;
        Still still(camera);
        cam_Manager::Get()->Add(&still);
        cam_Manager::Get()->Select(&still);
        body();
        picture = Shown();
        // The camera is removed while still alive; the manager was given its address by Add, and
        // it goes out of scope at the end of this lambda.
        cam_Manager::Get()->Remove(&still);
      },
      disc);
  return picture;
}

// Six timing rows: only the first four have a best lap and so count as timed, the second is the
// human's, and the third has a second sector over a minute.
struct Timing : scr_TimingSource {
  void TimingRows(std::vector<scr_TimingRow>& out) override {
    out.clear();
    const char* drivers[6] = {"ALD", "BRE", "CAS", "DUV", "EKL", "FAR"};
    const int best[6] = {83456, 84245, 95756, 158956, 0, 0};
    for (int i = 0; i < 6; ++i) {
      scr_TimingRow r{};
      r.timed = best[i] > 0;
      r.human = i == 1;
      r.carNumber = i + 1;
      std::snprintf(r.driver, sizeof r.driver, "%s", drivers[i]);
      std::snprintf(r.team, sizeof r.team, "%s", i < 2 ? "ARC" : "BOR");
      r.bestLap = best[i];
      r.laps = i * 2;
      r.sectors[0] = 27000 + 100 * i;
      r.sectors[1] = i == 2 ? 61250 : 28000 + 50 * i;
      // Untimed rows get -999 in their third sector.
      r.sectors[2] = r.timed ? 28456 : -999;
      r.sectorState = i % 3;
      out.push_back(r);
    }
  }
  float TimeLeft() const override { return 754.0f; }
  // Every sector's best is 27000 whatever k is.
  float BestSector(int k) const override { return 27000.0f; }
  float Clock() const override { return 0.0f; }
};

}  // namespace

TEST(ScreensGolden, TimingScreen) {
  const host::gs::Picture picture = OverTheFrame([] {
    // driveOutAllowed is set to 0 before the three frames that draw the screen.
    scr_SessionPause screen(nullptr, new Timing);
    screen.SetVisible(1);
    screen.driveOutAllowed = 0;
    for (int i = 0; i < 3; ++i) Frame();
  });
  ExpectHudGolden(picture, "timing_screen.png");
}

TEST(ScreensGolden, ClassificationFirstPage) {
  const host::gs::Picture picture = OverTheFrame([] {
    std::vector<scr_ClassificationRow> rows;
    const char* names[5] = {"A. ALDANA", "L. BREVIK", "P. CASTELL", "H. DUVANE", "M. EKLUND"};
    const char* nations[5] = {"ESP", "NOR", "ITA", "FRA", "SWE"};
    // States 1 and 2 give the fourth and fifth rows the DNF and DSQ texts of the time column.
    const int states[5] = {0, 0, 0, 1, 2};
    const int laps[5] = {5, 5, 4, 2, 5};
    const float times[5] = {5535.123f, 5539.623f, 5600.0f, 0.0f, 0.0f};
    for (int i = 0; i < 5; ++i) {
      scr_ClassificationRow r{};
      std::snprintf(r.driver, sizeof r.driver, "%s", names[i]);
      std::snprintf(r.nation, sizeof r.nation, "%s", nations[i]);
      r.state = states[i];
      r.laps = laps[i];
      r.raceTime = r.rawTime = times[i];
      // Distance is time × 80, so the DNF and DSQ rows with time 0 have distance 0 as well.
      r.distance = times[i] * 80.0f;
      rows.push_back(r);
    }
    scr_RaceClassification page(5, rows, nullptr, nullptr);
    // The page and its five rows faded in (30 frames and 30 a row), then drawn.
    for (int i = 0; i < 30 + 30 * 5 + 1; ++i) page.Advance();
    for (int i = 0; i < 3; ++i) Frame();
    // After 181 advances every row has faded in and the page waits for a press.
    EXPECT_EQ(page.Waiting(), 1);
  });
  ExpectHudGolden(picture, "classification_page0.png");
}

namespace {

// Built once and kept in a static: the HUD disc plus a painted, quantised flag texture for each of
// the three countries the podium record uses, under the podium flags folder.
const iso::Tree& FlagDisc() {
  static const iso::Tree* tree = [] {
    iso::Tree* t = new iso::Tree;
    AddHudDisc(*t);
    for (const char* country : {"ESP", "NOR", "ITA"}) {
      texture::AddDump(*t, std::string("skins\\textures\\podium\\flags\\") + country,
                       texture::Quantise(hudfiles::PaintFlag(country)));
    }
    return t;
  }();
  return *tree;
}

}  // namespace

TEST(ScreensGolden, PodiumAfterItsVeil) {
  const host::gs::Picture picture = OverTheFrame(
      [] {
        scr_PodiumRecord record{};
        const char* drivers[3] = {"ALDANA", "BREVIK", "CASTELL"};
        const char* teams[3] = {"ARCADIA", "ARCADIA", "BOREALIS"};
        const char* countries[3] = {"ESP", "NOR", "ITA"};
        for (int i = 0; i < 3; ++i) {
          std::strcpy(record.places[i].driver, drivers[i]);
          std::strcpy(record.places[i].team, teams[i]);
          std::strcpy(record.places[i].country, countries[i]);
        }
        scr_Podium screen(record);
        // With the flag disc mounted, first place's ESP flag is found, unlike the unknown country
        // of the podium test.
        EXPECT_NE(screen.Flag(0), nullptr);
        for (int i = 0; i < 32; ++i) Frame();  // no ceremony: the veil lifts in 30 frames
        EXPECT_EQ(screen.Veil(), 0.0f);
      },
      &FlagDisc());
  ExpectHudGolden(picture, "podium.png");
}

namespace {

// Halfway through a recording of 1000 frames, seen from a trackside camera.
struct HalfwayReplay : hud_ReplaySource {
  // A replay seen from one local player with no fader, 500 of 1000 frames played, view-mode text 0
  // and an empty followed name.
  int Requester() const override { return 0; }
  int LocalPlayers() const override { return 1; }
  hud_Fader* Fader() const override { return nullptr; }
  void Progress(int* position, int* total) const override {
    *position = 500;
    *total = 1000;
  }
  int ViewModeTextId() const override { return 0; }
  const char* FollowedDriver() const override { return ""; }
};

}  // namespace

TEST(ScreensGolden, DirectorStrip) {
  const host::gs::Picture picture = OverTheFrame(
      [] {
        HalfwayReplay replay;
        // The source is set before mode 3 is chosen and cleared after mode 0, so the bar does not
        // keep the address of the stack-local replay.
        hud_DirectorBar::SetSource(&replay);
        hud_DisplayMode::Get()->SetMode(3);
        for (int i = 0; i < 3; ++i) Frame();
        hud_DisplayMode::Get()->SetMode(0);
        hud_DirectorBar::SetSource(nullptr);
      },
      nullptr, "railcam");
  ExpectHudGolden(picture, "director_strip.png");
}
