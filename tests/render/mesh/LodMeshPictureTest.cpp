// Pictures of the demo car: one car at three distances (levels 0, 1 and 3, the nearest
// with the chrome passes) and a blended private copy.
#include <gtest/gtest.h>

#include "platform/machine/Machine.h"
#include "render/camera/cam_Manager.h"
#include "render/camera/cam_Rover.h"
#include "render/mesh/LodMeshGroup.h"
#include "render/mesh/LodMeshInstance.h"
#include "render/mesh/LodMeshListRenderable.h"
#include "render/mesh/LodMeshFxRenderable.h"
#include <cstdlib>
#include "tests/render/camera/FreeCameraFrame.h"
#include "tests/render/mesh/LodMeshTestMachine.h"

namespace {

Matrix44 At(float x, float y, float z, float yaw) {
  Matrix44 m;
  Matrix44::RotationY(m, yaw);
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z, m.m[3][3] = 1.0f;
  return m;
}

// The car's four parts as one group.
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
    for (LodMeshInstance* p : parts) p->SetMatrix(m, scroll);
  }
  LodMeshGroup group;
  std::vector<LodMeshInstance*> parts;
};

TEST(LodMeshPictures, OneCarAtThreeDistances) {
  const host::RunResult r = RunLodMeshMachine([] {
    const std::string stem = model::CarModelStem(kTestTeam);
    Car near(stem), middle(stem), far(stem);
    near.Place(At(-1.2f, 0.0f, 6.0f, 2.2f));
    middle.Place(At(2.5f, 0.0f, 24.0f, 0.6f));
    far.Place(At(-3.0f, 0.0f, 80.0f, 1.2f));
    cam_Rover* camera = new cam_Rover(Vec3{0.0f, 1.6f, 0.0f}, 0.0f, 0.08f, 0.0f, 0.5f, 500.0f, 0.4636476f);
    cam_Manager::Get()->Add(camera);
    cam_Manager::Get()->Select(camera);
    if (getenv("NOFX")) g_LodMeshFxEnabled = 0;
    for (int i = 0; i < 3; ++i) CameraFrame();
    host::ConsumeTime(2 * host::kFieldNs);
    EXPECT_EQ(near.parts[0]->m_Level, 0);
    EXPECT_EQ(middle.parts[0]->m_Level, 1);
    EXPECT_EQ(far.parts[0]->m_Level, 3);
    cam_Manager::Get()->Remove(camera);
    delete camera;
  });
  ASSERT_EQ(r.status, 0) << r.text;
  ExpectMeshGolden(host::display::CurrentPicture(), "car_three_distances.png");
}

}  // namespace
