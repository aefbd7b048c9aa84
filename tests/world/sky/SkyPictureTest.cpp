// Pictures of the sky: dry, overcast, in rain once the tint has settled, and the sun's
// glow looking at the sun and 60 degrees away from it. The demo disc's sky files; the
// noise maps from a set seed; a "sun" light in the scene's list. The rain is drawn over
// boards standing at several distances, so that the tint's grading by depth (near
// pixels take fewer layers), the clouds above them and the streaks before them show; the
// rain's draws take nothing from the heap.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/maths/Matrix44.h"
#include "core/maths/math_Float.h"
#include "core/memory/mem_Heap.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/SessionSettings.h"
#include "platform/machine/Machine.h"
#include "render/camera/cam_Camera.h"
#include "render/camera/cam_Manager.h"
#include "render/device/Renderer.h"
#include "render/light/light_Infinite.h"
#include "render/light/light_List.h"
#include "render/mesh/LodMeshGroup.h"
#include "render/mesh/LodMeshInstance.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "tests/render/camera/FreeCameraFrame.h"
#include "tests/support/GoldenImage.h"
#include "tests/world/WorldTestMachine.h"
#include "tools/model/CarModels.h"
#include "tools/sky/SkyTextures.h"
#include "world/sky/sky_Clouds.h"
#include "world/sky/sky_Dome.h"
#include "world/sky/sky_Rain.h"
#include "world/sky/sky_RainTint.h"
#include "world/sky/sky_Sun.h"
#include "world/weather/wx_Profiles.h"
#include "world/weather/wx_Random.h"

namespace {

// The light's direction: the sun stands low ahead of +z, a little towards +x.
constexpr float kSunLight[3] = {-0.3f, -0.35f, -0.9f};

// A camera at a fixed place looking along a heading (radians from +z towards +x) with a
// pitch, seeing as far as the track's far distance.
class SkyCamera : public cam_Camera {
 public:
  SkyCamera(float heading, float pitch) : cam_Camera("skyview") {
    m_pView = gfx_View_Create();
    SetUpViewport();
    const Vec4 forward{Float_Sin(heading) * Float_Cos(pitch), Float_Sin(pitch), Float_Cos(heading) * Float_Cos(pitch), 0.0f};
    Matrix44::FromForwardUp(m_Matrix, forward, Vec4{0.0f, 1.0f, 0.0f, 0.0f});
    Matrix44::SetRow(m_Matrix, 3, Vec4{0.0f, 2.0f, 0.0f, 1.0f});
  }
  ~SkyCamera() override { gfx_View_Destroy(&m_pView); }
  void SetUpViewport() override { m_pView->SetViewport(0, 0, 512, 512); }
  void Activate() override { SetUpViewport(); }
  void Deactivate() override {}
  void Render() override {
    m_pView->SetMatrix(m_Matrix);
    m_pView->SetPerspective(0.5f, g_TrackFarZ, 0.6f);
    m_pView->UpdateFrustum();
    gfx_RenderQueue::SetView(m_pView);
    gfx_RenderQueue::SelectViewport(0);
    Renderer_ClearView(m_pView);
    scn_Scene::Get()->Draw(m_pView);
  }

 private:
  Matrix44 m_Matrix;
};

// The sun's heading in the ground plane.
float SunHeading() { return Float_Atan2(-kSunLight[0], -kSunLight[2]); }

// Hoardings (the demo disc's prop, made twice as large) seen from a camera at (0, 2, 0)
// that looks along heading: at 15, 35, 70 and 120 units, alternately right and left and
// nearer the middle the further they stand, each turned halfway between the camera and
// the sun (90 degrees to the left).
struct Boards {
  explicit Boards(float heading) {
    const float f[2] = {std::sin(heading), std::cos(heading)};
    const float r[2] = {f[1], -f[0]};
    const float distance[4] = {15.0f, 35.0f, 70.0f, 120.0f};
    const float side[4] = {0.4f, -0.35f, 0.15f, -0.12f};
    for (int i = 0; i < 4; ++i) {
      LodMeshInstance* board = new LodMeshInstance(model::kProps[2], 0);
      Matrix44 m;
      Matrix44::RotationY(m, heading + 3.9269908f);
      for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) m.m[row][c] *= 2.0f;
      const float d = distance[i], x = side[i] * distance[i];
      m.m[3][0] = f[0] * d + r[0] * x;
      m.m[3][1] = -1.0f;
      m.m[3][2] = f[1] * d + r[1] * x;
      m.m[3][3] = 1.0f;
      board->SetMatrix(m, 0.0f);
      group.Add(board);
      boards.push_back(board);
    }
  }
  ~Boards() {
    for (LodMeshInstance* b : boards) delete b;
  }
  LodMeshGroup group;
  std::vector<LodMeshInstance*> boards;
};

// The heap's allocations so far.
int HeapAllocations() { return Mem_GlobalHeap().Allocations() + Mem_SmallHeap().Allocations(); }

// A race under the fixed weather setting drawn for frames frames from a camera at
// heading and pitch; the picture compared with golden.
void SkyPicture(int setting, float heading, float pitch, int frames, const std::string& golden,
                const std::function<void(wx_Weather*)>& check = nullptr, bool boards = false) {
  iso::Tree disc;
  sky::AddSkyFiles(disc);
  if (boards) {
    model::AddProps(disc);
    model::AddChromeTextures(disc);
  }
  RunWorldMachine(
      [&] {
        ASSERT_EQ(Renderer::Get()->Init(), 1);
        g_TrackFarZ = 2000.0f;
        light_List::Get()->Add(new light_Infinite("sun", std::array<float, 4>{1.0f, 1.0f, 1.0f, 0.0f}.data(), kSunLight));
        wx_RandomRestore(19660901u, 0);
        g_GameMode = 0;
        g_Options.weather = setting;
        wx_GenerateProfiles(wx_GetProfiles());
        wx_Weather* weather = wx_Weather::Get();
        weather->Reset();
        weather->Start(nullptr, Vec4{-800.0f, 0.0f, -800.0f, 1.0f}, Vec4{800.0f, 30.0f, 800.0f, 1.0f});
        std::unique_ptr<Boards> scenery(boards ? new Boards(heading) : nullptr);
        SkyCamera* camera = new SkyCamera(heading, pitch);
        cam_Manager::Get()->Add(camera);
        cam_Manager::Get()->Select(camera);
        for (int i = 0; i < frames; ++i) {
          g_TestRaceTime += kFrameSeconds;
          CameraFrame();
        }
        if (check) check(weather);
        host::ConsumeTime(2 * host::kFieldNs);
        cam_Manager::Get()->Remove(camera);
        delete camera;
      },
      &disc);
  testsupport::ExpectGolden(host::display::CurrentPicture(), std::string(VANTRA_WORLD_GOLDEN_DIR) + "/" + golden);
}

TEST(SkyPictures, DryAcrossTheSun) {
  SkyPicture(1, SunHeading() + 1.57f, 0.1f, 40, "dry.png");
}

TEST(SkyPictures, Overcast) {
  SkyPicture(3, SunHeading() + 1.57f, 0.1f, 60, "overcast.png",
             [](wx_Weather* w) { EXPECT_NEAR(w->GetClouds()->GetDarkness(), (0.6f - 0.25f) / 0.875f, 1e-4f); });
}

TEST(SkyPictures, RainOnceTheTintHasSettled) {
  SkyPicture(
      5, SunHeading() + 1.57f, 0.05f, 60, "rain.png",
      [](wx_Weather* w) {
        EXPECT_EQ(w->IsTintSettled(), 1);
        EXPECT_EQ(w->GetSun()->IsShown(), 0);
        EXPECT_EQ(w->GetTint()->IsAdditive(), 1);
        EXPECT_EQ(w->IsRainFalling(), 1);
        EXPECT_EQ(w->GetRain()->IsFalling(), 1);
        EXPECT_EQ(w->GetRain()->IsEnabled(), 1);
        // The drops' places are kept from draw to draw: nine more draws of the rain (each
        // flips the sets' buffers) take nothing from the heap.
        sky_Rain* rain = w->GetRain();
        const int buffer = rain->GetSet(0)->GetBufferIndex();
        const int before = HeapAllocations();
        for (int i = 0; i < 9; ++i) rain->Draw();
        EXPECT_EQ(HeapAllocations() - before, 0);
        EXPECT_NE(rain->GetSet(0)->GetBufferIndex(), buffer) << "the rain was drawn";
      },
      true);
}

TEST(SkyPictures, TheGlowFacingTheSunAndSixtyDegreesAway) {
  SkyPicture(1, SunHeading(), 0.12f, 20, "glow_facing.png",
             [](wx_Weather* w) { EXPECT_EQ(w->GetSun()->GetLastGlowFixed(), 41); });
  SkyPicture(1, SunHeading() + 1.0472f, 0.12f, 20, "glow_60.png",
             [](wx_Weather* w) { EXPECT_EQ(w->GetSun()->GetLastGlowFixed(), 0); });
}

}  // namespace
