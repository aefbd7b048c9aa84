// Pictures of the demo car: one car at three distances (levels 0, 1 and 3, the nearest
// with the chrome passes) and a blended private copy, lit by a sun high behind the
// camera (the weather's light direction of a sun towards (0.3, 0.8, -0.5)).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/machine/Machine.h"
#include "render/camera/cam_Manager.h"
#include "render/camera/cam_Rover.h"
#include "render/mesh/LodMeshGroup.h"
#include "render/mesh/LodMeshInstance.h"
#include "render/mesh/LodMeshListRenderable.h"
#include "render/scene/scn_Scene.h"
#include "tests/render/camera/FreeCameraFrame.h"
#include "tests/render/mesh/LodMeshTestMachine.h"

namespace {

Matrix44 At(float x, float y, float z, float yaw) {
  Matrix44 m;
  Matrix44::RotationY(m, yaw);
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z, m.m[3][3] = 1.0f;
  return m;
}

// The car's four parts as one group, each placed at its point on the body.
struct Car {
  explicit Car(const std::string& stem, int privateCopy = 0) {
    for (const char* part : model::kCarParts) {
      parts.push_back(new LodMeshInstance((stem + part).c_str(), privateCopy));
      group.Add(parts.back());
    }
  }
  ~Car() {
    for (LodMeshInstance* p : parts) delete p;
  }
  void Place(const Matrix44& m, float scroll = 0.0f) {
    for (std::size_t k = 0; k < parts.size(); ++k) {
      const float* o = model::kCarPartOrigins[k];
      Matrix44 at = m;
      for (int c = 0; c < 3; ++c) at.m[3][c] += o[0] * m.m[0][c] + o[1] * m.m[1][c] + o[2] * m.m[2][c];
      parts[k]->SetMatrix(at, scroll);
    }
  }
  LodMeshGroup group;
  std::vector<LodMeshInstance*> parts;
};

// The light as the weather hands it to the scene for a sun towards d: the opposite of d
// with its height doubled, normalised.
struct HighSun : scn_LightSource {
  HighSun() {
    const float d[3] = {0.3f, 0.8f, -0.5f};
    const float v[3] = {-d[0], 2.0f * d[1], -d[2]};
    const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i) direction[i] = v[i] / n;
    scn_Scene::SetLightSource(this);
  }
  ~HighSun() override { scn_Scene::SetLightSource(nullptr); }
  const float* GetSunDirection() const override { return direction; }
  float GetWetness() const override { return 0.0f; }
  float direction[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

// Draws frames of the cars from a camera at (0, 2.2, 0) looking along +z and slightly
// down, under the high sun, then waits for the last to be shown.
void Frames(int count) {
  HighSun sun;
  cam_Rover* camera = new cam_Rover(Vec3{0.0f, 2.2f, 0.0f}, 0.0f, 0.12f, 0.0f, 0.5f, 500.0f, 0.4636476f);
  cam_Manager::Get()->Add(camera);
  cam_Manager::Get()->Select(camera);
  for (int i = 0; i < count; ++i) CameraFrame();
  host::ConsumeTime(2 * host::kFieldNs);
  cam_Manager::Get()->Remove(camera);
  delete camera;
}

TEST(LodMeshPictures, OneCarAtThreeDistances) {
  const host::RunResult r = RunLodMeshMachine([] {
    const std::string stem = model::CarModelStem(kTestTeam);
    Car near(stem), middle(stem), far(stem);
    near.Place(At(-1.0f, 0.0f, 7.0f, 2.0f), 12.5f);
    middle.Place(At(2.5f, 0.0f, 22.0f, 0.7f));
    far.Place(At(-4.0f, 0.0f, 75.0f, 1.3f));
    Frames(3);
    EXPECT_EQ(near.parts[0]->m_Level, 0);
    EXPECT_EQ(middle.parts[0]->m_Level, 1);
    EXPECT_EQ(far.parts[0]->m_Level, 3);
  });
  ASSERT_EQ(r.status, 0) << r.text;
  ExpectMeshGolden(host::display::CurrentPicture(), "car_three_distances.png");
}

TEST(LodMeshPictures, ABlendedPrivateCopy) {
  const host::RunResult r = RunLodMeshMachine([] {
    Car solid(model::CarModelStem(kTestTeam));
    Car ghost(model::kDefaultCarStem, 1);
    solid.Place(At(0.6f, 0.0f, 13.0f, 1.57f));
    ghost.Place(At(-0.6f, 0.0f, 10.0f, 1.2f));
    Frames(3);
  });
  ASSERT_EQ(r.status, 0) << r.text;
  ExpectMeshGolden(host::display::CurrentPicture(), "private_copy.png");
}

}  // namespace
