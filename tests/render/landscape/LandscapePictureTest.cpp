// A picture of a generated circuit's landscape: its main straight, with the road and its
// kerbs, the barriers, the main grandstand, the trees beside it and the terrain, its
// vertex colours lit by the sky's first noise map made from a set seed.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/machine/Machine.h"
#include "render/camera/cam_Manager.h"
#include "render/camera/cam_Rover.h"
#include "render/device/RenderDevice.h"
#include "render/landscape/LandscapeRenderable.h"
#include "render/landscape/LandscapeTree.h"
#include "render/scene/scn_Scene.h"
#include "tests/render/camera/FreeCameraFrame.h"
#include "tests/render/landscape/LandscapeTestMachine.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/landscape/LandscapeGenerator.h"
#include "world/sky/sky_NoiseMaps.h"
#include "world/weather/World_StartUp.h"
#include "world/weather/wx_Random.h"

namespace {

TEST(LandscapePictures, TheStartOfTheMainStraight) {
  const circuit::Circuit c = circuit::Generate(0);
  iso::Tree disc;
  for (auto& [name, bytes] : landscape::LandscapeFiles(c, 0)) disc.AddFile(name, std::move(bytes));
  const circuit::Point start = c.Find("racingline")->points[static_cast<std::size_t>(c.startFinishPoint)];
  const std::string stem = "tracks\\" + c.name + "\\" + c.name;
  const host::RunResult r = RunLandscapeMachine(disc, [&] {
    // The trackside world hands the landscape its noise map, made here from a set seed.
    World_StartUp();
    wx_RandomRestore(20010401u, 0);
    g_FarDistance = landscape::kFarZ;
    ASSERT_EQ(scn_Scene::Get()->LoadLandscape(stem.c_str()), 1);
    LandscapeRenderable* l = scn_Scene::Get()->GetLandscape();
    l->m_NearBand = landscape::kNearLOD;
    l->m_FarBand = landscape::kFarLOD;
    // On the straight before the start line, looking ahead and to the grandstand.
    cam_Rover* camera =
        new cam_Rover(Vec3{start.x - 4.0f, start.y + 2.5f, start.z - 130.0f}, 0.7f, 0.02f, 0.0f, 0.5f, 1100.0f, 0.6f);
    cam_Manager::Get()->Add(camera);
    cam_Manager::Get()->Select(camera);
    for (int i = 0; i < 3; ++i) CameraFrame();
    // The trees beside the straight are among the frame's items, sorted last.
    int trees = 0;
    for (int i = 0; i < LandscapeItem_Count(); ++i)
      for (const u8* t = LandscapeItem_Items()[i].textures; *t; ++t) trees += *t == 8;
    EXPECT_GT(trees, 0);
    // The scene keeps the noise map the vertex colours were lit by as its light grid.
    ASSERT_NE(scn_Scene::Get()->GetLightGrid(), nullptr);
    EXPECT_EQ(std::memcmp(scn_Scene::Get()->GetLightGrid(), sky_NoiseMaps::Get()->GetMap(0), sky_NoiseMaps::kBytes), 0);
    host::ConsumeTime(2 * host::kFieldNs);
    cam_Manager::Get()->Remove(camera);
    delete camera;
  });
  ASSERT_EQ(r.status, 0) << r.text;
  ExpectLandscapeGolden(host::display::CurrentPicture(), "main_straight.png");
}

}  // namespace
