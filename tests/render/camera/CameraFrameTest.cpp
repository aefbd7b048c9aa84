// Frames rendered through the camera manager over the test scene: the frame bracket
// around the current camera, a golden frame from a fixed camera, and the free cameras
// flown by scripted pad input to golden frames of where they end.
#include <gtest/gtest.h>

#include "platform/machine/Machine.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/device/Renderer.h"
#include "render/camera/cam_Orbiter.h"
#include "render/camera/cam_Rover.h"
#include "tests/render/camera/CameraTestMachine.h"
#include "tests/render/camera/FreeCameraFrame.h"
#include "tests/render/camera/TestScene.h"

namespace {

// A camera that notes what the frame looks like while it renders.
class Probe : public cam_Camera {
 public:
  Probe() : cam_Camera("probe") {}
  void SetUpViewport() override {}
  void Activate() override {}
  void Render() override {
    frameOpen = g_RenderDevice.frameOpen;
    frameCount = g_FrameCount;
    ++renders;
  }
  void Deactivate() override {}
  void Update(float dt) override { updated += dt; }
  void PostRender() override { postFrameCount = g_FrameCount; }
  s32 frameOpen = 0;
  u32 frameCount = 0;
  u32 postFrameCount = 0;
  int renders = 0;
  float updated = 0.0f;
};

TEST(CameraFrames, RenderFrameDrawsTheCurrentCameraInsideAnOpenFrame) {
  const host::RunResult r = RunCameraMachine([] {
    ASSERT_EQ(Renderer::Get()->Init(), 1);
    Probe probe;
    cam_Manager* manager = cam_Manager::Get();
    manager->Add(&probe);
    manager->Select(&probe);
    const u32 before = g_FrameCount;
    manager->Update(0.5f);
    manager->RenderFrame();
    manager->PostRender();
    EXPECT_EQ(probe.updated, 0.5f);
    EXPECT_EQ(probe.renders, 1);
    EXPECT_EQ(probe.frameOpen, 1);
    EXPECT_EQ(probe.frameCount, before);
    EXPECT_EQ(probe.postFrameCount, before + 1) << "the frame was closed and kicked";
    EXPECT_EQ(g_RenderDevice.frameOpen, 0);
    manager->Remove(&probe);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

// Runs fly (frames of the camera over the test scene), then two still frames and the
// time for the last to be shown, and compares the picture with the golden one.
template <class Make, class Fly>
void FlyToGolden(Make make, Fly fly, const char* golden) {
  const host::RunResult r = RunCameraMachine([&make, &fly] {
    ASSERT_EQ(Renderer::Get()->Init(), 1);
    TestScene scene;
    cam_Camera* camera = make();
    cam_Manager::Get()->Add(camera);
    cam_Manager::Get()->Select(camera);
    fly(camera);
    for (int i = 0; i < 2; ++i) CameraFrame();
    host::ConsumeTime(2 * host::kFieldNs);
    cam_Manager::Get()->Remove(camera);
    delete camera;
  });
  ASSERT_EQ(r.status, 0) << r.text;
  ExpectGolden(host::display::CurrentPicture(), golden);
}

cam_Camera* FixedRover() { return new cam_Rover(Vec3{0, 6, -22}, 0.0f, 0.25f, 0.0f, 0.5f, 500.0f, 0.4636476f); }

TEST(CameraFrames, TheTestSceneFromAFixedRover) {
  FlyToGolden(FixedRover, [](cam_Camera*) {}, "rover_fixed.png");
}

TEST(CameraFrames, TheOrbiterFlownRoundAndInByThePad) {
  FlyToGolden([]() -> cam_Camera* { return new cam_Orbiter; },
              [](cam_Camera*) {
                ASSERT_TRUE(AttachPad());
                host::pad::SetButtons(0, PadButtons({10}));  // round: +0.05 a frame
                for (int i = 0; i < 20; ++i) CameraFrame();
                host::pad::SetButtons(0, PadButtons({0}));  // in: 0.5 a frame
                for (int i = 0; i < 8; ++i) CameraFrame();
                host::pad::SetButtons(0, 0);
              },
              "orbiter_flown.png");
}

TEST(CameraFrames, TheRoverFlownForwardAndRoundByThePad) {
  FlyToGolden(FixedRover,
              [](cam_Camera*) {
                ASSERT_TRUE(AttachPad());
                host::pad::SetPressure(0, 9, 255);  // forward at full speed
                for (int i = 0; i < 6; ++i) CameraFrame();
                host::pad::SetPressure(0, 9, 0);
                host::pad::SetPressure(0, 1, 255);  // yaw -0.05 a frame
                for (int i = 0; i < 10; ++i) CameraFrame();
                host::pad::SetPressure(0, 1, 0);
              },
              "rover_flown.png");
}

}  // namespace
