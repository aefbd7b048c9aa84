// Pictures of the garage drawn through the real render path: the set-up list with the
// side menu, the gear tile of a seven-gear car, and the brake tile with its mirrored
// pictures and slider.
#include <gtest/gtest.h>

#include <functional>

#include "hud/garage/garage_Host.h"
#include "hud/garage/garage_Screen.h"
#include "render/camera/cam_Camera.h"
#include "render/camera/cam_Manager.h"
#include "render/device/Renderer.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "platform/machine/Machine.h"
#include "tests/hud/GarageFakeCar.h"
#include "tests/hud/HudTestMachine.h"
#include "tools/hud/GarageBitmaps.h"
#include "tests/support/StillCamera.h"

namespace {

struct GoldenHost : garage_Host {
  FakeCar car{7};
  int HasCar() override { return 1; }
  garage_CarSetup CarSetup() override { return car.Setup(); }
  void SetDryCompound(int c) override { car.tyreCompound = c; }
  void SetWetTyres(int w) override { car.tyreChoice = w; }
  void SendTyreChoice(int, int) override {}
  void SendFuelSetting() override {}
  void SendSetupToSound() override {}
  int TeamIndex() override { return 0; }
  int TitleLine(char* text, int size) override {
    std::snprintf(text, static_cast<size_t>(size), "MELBOURN - TEAM - DRIVER");
    return 1;
  }
  const char* TeamUpperName(int) override { return "TEAM"; }
  int SessionKind() override { return 5; }
  int RaceLaps() override { return 58; }
  float FuelPerLap() override { return 2.5f; }
  int SelectedTrack() override { return 0; }
  int SessionTimeMs() override { return 754000; }
  float ClientTime() override { return 0.0f; }
  void StampLastPause() override {}
  void SetServerPaused(int) override {}
  cam_Camera* MakeCamera(void*) override { return nullptr; }
  hud_Fader* Fader() override { return nullptr; }
};

const iso::Tree& GarageDisc() {
  static const iso::Tree* tree = [] {
    iso::Tree* t = new iso::Tree;
    AddHudDisc(*t);
    hudfiles::AddGarageBitmaps(*t);
    return t;
  }();
  return *tree;
}

void Frames(int n) {
  for (int i = 0; i < n; ++i) {
    cam_Manager::Get()->Update(1.0f / 60.0f);
    cam_Manager::Get()->RenderFrame();
  }
}

void Press(u16 button) {
  PadEvent(0, button);
  PadEvent(0, 0);
}

// Opens the garage over a still camera, runs body, and compares the picture it leaves.
void GarageGolden(const std::function<void()>& body, const char* name) {
  RunHudMachine(
      [&] {
        testsupport::StillCamera still;
        cam_Manager::Get()->Add(&still);
        cam_Manager::Get()->Select(&still);
        {
          garage_Screen screen(new GoldenHost);
          screen.Open();
          PadEvent(0, 0);
          Frames(26);
          body();
          host::ConsumeTime(2 * host::kFieldNs);
          ExpectHudGolden(host::display::CurrentPicture(), name);
          screen.Close();
        }
        cam_Manager::Get()->Remove(&still);
      },
      &GarageDisc());
}

// From the list, down to the row, then accept and the tile's fades.
void OpenRow(int row) {
  for (int i = 1; i < row; ++i) Press(kDown);
  Press(kCross);
  Frames(26 + 50);
}

}  // namespace

TEST(GarageGolden, TheSetupList) {
  GarageGolden([] { Press(kDown); Frames(8); }, "garage_list.png");
}

TEST(GarageGolden, TheGearTile) {
  GarageGolden([] { OpenRow(3); }, "garage_gears.png");
}

TEST(GarageGolden, TheBrakeTileIsMirrored) {
  GarageGolden([] { OpenRow(4); }, "garage_brakes.png");
}
