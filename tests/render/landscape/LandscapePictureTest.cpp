// Pictures of landscapes: a generated circuit's main straight, with the road and its
// kerbs, the barriers, the main grandstand, the trees beside it, the terrain and the
// hills of the backdrop, its vertex colours lit by the sky's first noise map made from
// a set seed; and a backdrop drawn around a camera far from the world's origin.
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

// The backdrop (root 0) is written relative to the camera: a camera far from the world's
// origin sees it around itself, where the other trees, drawn through the identity, stay
// at their world places. Root 0 is a red floor under the camera, root 3 a green floor
// at the origin, far out of view.
TEST(LandscapePictures, TheBackdropStandsAroundTheCamera) {
  landscape::Landscape l;
  l.textures = {SolidTexture("red", 0, 0xff2020e0), SolidTexture("green", 1, 0xff20e020)};
  l.trees[0] = {QuadLeaf(-40.0f, 4.0f, 40.0f, 600.0f, -3.0f, 0)};
  l.trees[3] = {QuadLeaf(-40.0f, 4.0f, 40.0f, 600.0f, -2.0f, 1)};
  iso::Tree disc;
  AddLandscapeFiles(disc, "t\\backdrop", landscape::Write(l), false);
  host::gs::Picture picture;
  const host::RunResult r = RunLandscapeMachine(disc, [&picture] {
    g_FarDistance = 1000.0f;
    ASSERT_EQ(scn_Scene::Get()->LoadLandscape("t\\backdrop"), 1);
    LandscapeRenderable* landscape = scn_Scene::Get()->GetLandscape();
    landscape->m_NearBand = 300.0f;
    landscape->m_FarBand = 900.0f;
    cam_Rover* camera = new cam_Rover(Vec3{3000.0f, 0.0f, -2500.0f}, 0.0f, 0.15f, 0.0f, 0.5f, 1000.0f, 0.6f);
    cam_Manager::Get()->Add(camera);
    cam_Manager::Get()->Select(camera);
    for (int i = 0; i < 2; ++i) CameraFrame();
    host::ConsumeTime(2 * host::kFieldNs);
    picture = host::display::CurrentPicture();
    cam_Manager::Get()->Remove(camera);
    delete camera;
  });
  ASSERT_EQ(r.status, 0) << r.text;
  // Low in the middle of the picture: the red floor.
  const std::uint32_t pixel = picture.rgba[static_cast<std::size_t>(picture.height * 7 / 8 * picture.width + picture.width / 2)];
  EXPECT_GT(pixel & 0xff, 0x80u) << std::hex << pixel;
  EXPECT_LT((pixel >> 8) & 0xff, 0x60u) << std::hex << pixel;
  ExpectLandscapeGolden(picture, "backdrop_around_camera.png");
}

}  // namespace
