// Golden frames of the skinned trackside objects on the demo disc's figures: the in-car
// view, a pit stop mid-work, a stand with flags and the podium ceremony, each drawn
// through the whole path (skinning, the lit program, the GS).
//
// Set VANTRA_UPDATE_GOLDEN=1 to write the pictures instead of comparing them.
#include <gtest/gtest.h>

#include <string>

#include "SkinnedFakes.h"
#include "SkinnedTestMachine.h"
#include "platform/display/Display.h"
#include "platform/machine/Machine.h"
#include "render/camera/cam_Manager.h"
#include "render/camera/cam_Rover.h"
#include "render/model/Animation.h"
#include "render/scene/scn_Renderable.h"
#include "render/scene/scn_Scene.h"
#include "tests/support/GoldenImage.h"
#include "tools/rig/TracksideFigures.h"
#include "world/skinned/sko_Cockpit.h"
#include "world/skinned/sko_Manager.h"
#include "world/skinned/sko_Marshals.h"
#include "world/skinned/sko_PitCrew.h"
#include "world/skinned/sko_Podium.h"
#include "world/skinned/sko_Timer.h"
#include "world/sky/sky_Sun.h"

namespace {

struct SunLight : scn_LightSource {
  const float* GetSunDirection() const override { return sky_Sun::Get()->GetDirection(); }
  float GetWetness() const override { return 0.0f; }
};

// Runs body with a sunlit scene and a camera at eye looking along +z (tilted down by
// pitch), then draws frames and compares the last picture with the golden.
void Golden(const char* file, const Vec3& eye, float pitch, float nearDistance, const std::function<void(int)>& frame,
            int frames) {
  const float sun[4] = {0.4f, 0.8f, 0.5f, 0.0f};
  sky_Sun::Get()->Setup(sun);
  SunLight source;
  scn_Scene::SetLightSource(&source);
  auto* camera = new cam_Rover(eye, 0.0f, pitch, 0.0f, nearDistance, 500.0f, 0.6f);
  cam_Manager::Get()->Add(camera);
  cam_Manager::Get()->Select(camera);
  for (int i = 0; i < frames; ++i) {
    frame(i);
    scn_Scene::Get()->UpdateSync(0, 29);
    scn_Scene::Get()->UpdateAsync(0, 29);
    cam_Manager::Get()->Select(camera);
    cam_Manager::Get()->Update(1.0f / 60.0f);
    cam_Manager::Get()->RenderFrame();
    cam_Manager::Get()->PostRender();
  }
  host::ConsumeTime(2 * host::kFieldNs);
  testsupport::ExpectGolden(host::display::CurrentPicture(), std::string(VANTRA_WORLD_SKINNED_GOLDEN_DIR) + "/" + file);
  cam_Manager::Get()->Remove(camera);
  delete camera;
  scn_Scene::SetLightSource(nullptr);
}

wad::PackWriter Figures() {
  wad::PackWriter pack;
  rig::AddDemoSkins(pack);
  rig::AddTracksideFigures(pack);
  return pack;
}

// The client car's layer: the cockpit draws from each car.
struct CarLayer : scn_Renderable {
  explicit CarLayer(FakeCar* c) : scn_Renderable(LAYER_ACTORS), car(c) {}
  void Draw() override {
    if (sko_Cockpit* cockpit = sko_Cockpit::Get()) cockpit->DrawCar(car);
  }
  FakeCar* car;
};

}  // namespace

TEST(SkinnedGolden, InCarView) {
  RunSkinnedMachine(Figures(), [] {
    FakeClient client;
    client.gameType = 3;
    FakeCar car;
    car.player = 0;
    car.team = 3;
    car.driverId = 4;
    sko_Timer timer;
    sko_Cockpit cockpit(&client, 0);
    cockpit.SetDriver(car.team, car.driverId, &car);
    CarLayer layer(&car);
    car.steering = 0.6f;
    Golden("incar.png", Vec3{0.0f, 0.75f, -0.2f}, 0.35f, 0.05f, [](int) {}, 30);
  });
}

TEST(SkinnedGolden, PitStopMidWork) {
  RunSkinnedMachine(Figures(), [] {
    FakeClient client;
    FakeCar car;
    client.cars.push_back(&car);
    sko_ManagerState* state = sko_Manager::Get();
    state->trackInfo.pitBoxes[car.team][0] = 0.0f;
    state->trackInfo.pitBoxes[car.team][2] = 0.0f;
    state->trackInfo.pitBoxes[car.team][3] = -1.5707964f;
    sko_Timer timer;
    sko_PitCrew crew(&client);
    crew.SetTeam(car.team);
    crew.SetCarParts(car.id, 5, 0);
    crew.BeginStop(&car);
    Golden("pitstop.png", Vec3{0.0f, 2.0f, -7.0f}, 0.15f, 0.5f, [](int) {}, 70);
    EXPECT_EQ(crew.InStop(), 1) << "mid-work";
    crew.Abort();
  });
}

TEST(SkinnedGolden, StandWithFlags) {
  RunSkinnedMachine(Figures(), [] {
    sko_CrowdRandomReset();
    FakeClient client;
    client.curves = {{"stand1east", {{-6, 0, 10, 1}, {0, 0, 10, 1}, {6, 0, 10, 1}}},
                     {"stand2east", {{-6, 0, 10, 1}, {-6, 3, 16, 1}}}};
    sko_Timer timer;
    sko_Marshals crowd(&client);
    Golden("stand.png", Vec3{0.0f, 2.5f, 2.0f}, 0.1f, 0.5f, [](int) {}, 45);
    int shown = 0;
    for (int i = 0; i < sko_Marshals::kFlags; ++i) shown += crowd.Flag(i)->m_Shown;
    EXPECT_EQ(shown, sko_Marshals::kStandLimit);
  });
}

TEST(SkinnedGolden, Podium) {
  RunSkinnedMachine(Figures(), [] {
    sko_Podium* podium = sko_Manager::CreatePodium(nullptr);
    const float p0[3] = {0.0f, 0.0f, 0.0f}, p1[3] = {0.0f, 0.0f, -1.0f};
    podium->Place(p0, p1);
    const int finishers[3] = {3, 5, 9};
    podium->SetFinishers(finishers);
    podium->SetFrame(30.0f);
    Golden("podium.png", Vec3{0.0f, 1.6f, -5.0f}, 0.05f, 0.5f, [](int) {}, 3);
    sko_Manager::DestroyAll();
  });
}
