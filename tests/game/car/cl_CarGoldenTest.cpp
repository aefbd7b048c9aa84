// A golden frame of a client car from a fixed camera: the body from its LOD meshes, the
// front wheels steered, the rear wing come off and lying behind the car, and the
// shadows under the body, the parts and the wheels; drawn through the whole path (the
// car's records, the LOD-mesh, wheel and shadow renderers, the GS).
//
// Set VANTRA_UPDATE_GOLDEN=1 to write the picture instead of comparing it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/car/car_Shadow.h"
#include "game/car/cl_Car.h"
#include "game/car/cl_CarPart.h"
#include "platform/display/Display.h"
#include "platform/machine/Machine.h"
#include "render/camera/cam_Manager.h"
#include "render/camera/cam_Rover.h"
#include "render/mesh/LodMeshInstance.h"
#include "render/scene/scn_Scene.h"
#include "server/physics/sim_Setup.h"
#include "tests/game/car/CarMachine.h"
#include "tests/support/GoldenImage.h"
#include "world/sky/sky_Sun.h"

namespace {

// The car from a fixed camera; `shadows` may change the car's shadows before the frames
// are drawn. Returns the displayed picture.
host::gs::Picture DrawCar(const std::function<void(cl_Car&)>& shadows) {
  const host::RunResult r = RunWithCarModels([&] {
    const float sun[4] = {0.4f, 0.8f, 0.5f, 0.0f};
    sky_Sun::Get()->Setup(sun);
    struct Source : scn_LightSource {
      const float* GetSunDirection() const override { return sky_Sun::Get()->GetDirection(); }
      float GetWetness() const override { return 0.0f; }
    } source;
    scn_Scene::SetLightSource(&source);
    {
      cl_Car car(nullptr, sim_Setup::Get().Entry(0), 1, 0);
      // One record with everything on, then the car a metre and a half on with the rear
      // wing gone: the wing stays where the first record put it.
      CarRecordFields f;
      f.position[0] = 0.0f;
      f.position[1] = 0.0f;
      f.position[2] = 0.0f;
      f.steering = 1.5f;
      for (int i = 0; i < 4; ++i) {
        f.wheel[i][0] = 0.4f * static_cast<float>(i);  // spin angles
        f.wheel[i][5] = 255.0f;                         // light level
      }
      ApplyRecord(car, f);
      f.position[2] = 1.5f;
      f.attached = 0x7F & ~cl_Car::kRearWingBit;
      ApplyRecord(car, f);
      ApplyRecord(car, f);
      ASSERT_EQ(car.PartAt(cl_Car::kRearWing)->Attached(), 0);
      // The wing's own record lays it on the ground behind the car, turned a quarter
      // round.
      {
        net_Message message;
        message.Begin();
        message.WriteType(msg_ObjectState);
        message.WriteInt(1);
        for (float v : {1.2f, 0.1f, -2.6f, 0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f}) message.WriteFloat(v);
        message.WriteInt(-1);
        message.End();
        auto* bytes = new std::uint8_t[static_cast<std::size_t>(message.Used())];
        std::memcpy(bytes, message.Area(), static_cast<std::size_t>(message.Used()));
        net_MessageReader reader;
        reader.Take(bytes, message.Used());
        reader.NextRecord();
        reader.ReadType();
        reader.ReadInt();
        car.PartAt(cl_Car::kRearWing)->ReadState(reader);
      }

      if (shadows) shadows(car);
      auto* camera = new cam_Rover(Vec3{-3.4f, 3.6f, 7.0f}, 2.68f, 0.45f, 0.0f, 0.5f, 500.0f, 0.4636476f);
      cam_Manager::Get()->Add(camera);
      cam_Manager::Get()->Select(camera);
      for (int i = 0; i < 3; ++i) {
        cam_Manager::Get()->Update(1.0f / 60.0f);
        cam_Manager::Get()->RenderFrame();
        cam_Manager::Get()->PostRender();
      }
      host::ConsumeTime(2 * host::kFieldNs);
      cam_Manager::Get()->Remove(camera);
      delete camera;
    }
    scn_Scene::SetLightSource(nullptr);
  });
  EXPECT_EQ(r.status, 0) << r.text;
  return host::display::CurrentPicture();
}

TEST(ClientCarGolden, SteeredWheelsADetachedWingAndShadows) {
  testsupport::ExpectGolden(DrawCar(nullptr), std::string(VANTRA_GAME_GOLDEN_DIR) + "/car_steered_wing_off.png");
}

// A shadow whose alpha is 0 (a hidden car's, a detached part's) leaves the picture as if
// it were not drawn at all, under every kind of shadow.
TEST(ClientCarGolden, ShadowsOfAlphaZeroLeaveNoMark) {
  const auto each = [](cl_Car& car, const std::function<void(car_Shadow*)>& f) {
    f(car.BodyShadow());
    for (int p = 0; p < 3; ++p) f(car.PartShadow(p));
    for (int w = 0; w < 4; ++w) f(car.WheelShadow(w));
  };
  const host::gs::Picture clear = DrawCar([&](cl_Car& car) {
    each(car, [](car_Shadow* s) {
      if (s != nullptr) s->SetAlpha(0);
    });
  });
  const host::gs::Picture none = DrawCar([&](cl_Car& car) {
    each(car, [](car_Shadow* s) {
      if (s != nullptr) s->m_Shown = 0;
    });
  });
  ASSERT_EQ(clear.rgba.size(), none.rgba.size());
  int differing = 0;
  for (std::size_t i = 0; i < clear.rgba.size(); ++i) differing += clear.rgba[i] != none.rgba[i];
  EXPECT_EQ(differing, 0) << "pixels changed by shadows of alpha 0";
}

}  // namespace
