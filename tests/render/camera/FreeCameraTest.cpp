// The free cameras: the orbiter and the rover moved by the console-bound keys and mouse
// axes and by scripted pad input, against the positions their motion gives; their key
// bindings; rover::speed and the rover's script.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/console/con_Bindings.h"
#include "core/console/con_FunctionSet.h"
#include "core/maths/math_Float.h"
#include "render/device/Renderer.h"
#include "render/camera/cam_Orbiter.h"
#include "render/camera/cam_Rover.h"
#include "render/queue/gfx_View.h"
#include "tests/render/camera/CameraTestMachine.h"
#include "tests/render/camera/FreeCameraFrame.h"
#include "tools/camera/RoverScript.h"

namespace {

constexpr float kTolerance = 1e-4f;

int Key(const char* name) { return con_KeyCode(name); }

Vec3 Position(const cam_Camera& camera) {
  const Matrix44& m = camera.GetView()->GetMatrix();
  return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, kTolerance);
  EXPECT_NEAR(a.y, b.y, kTolerance);
  EXPECT_NEAR(a.z, b.z, kTolerance);
}

// Runs body with the renderer up and the camera added and selected.
template <class Camera, class Body>
void WithCamera(Body body, const iso::Tree* disc = nullptr) {
  const host::RunResult r = RunCameraMachine(
      [&body] {
        ASSERT_EQ(Renderer::Get()->Init(), 1);
        Camera camera;
        cam_Manager::Get()->Add(&camera);
        ASSERT_EQ(cam_Manager::Get()->SelectByName(camera.GetName()), 1);
        body(camera);
        cam_Manager::Get()->Remove(&camera);
      },
      disc);
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(Orbiter, StartsOnItsSphereLookingAtTheOrigin) {
  WithCamera<cam_Orbiter>([](cam_Orbiter& orbiter) {
    CameraFrame();
    const Vec3 eye = Position(orbiter);
    ExpectNear(eye, {12.2474f, 10.0f, 12.2474f});
    // Row 2, the view direction, points from the eye to the origin.
    const Matrix44& m = orbiter.GetView()->GetMatrix();
    ExpectNear({m.m[2][0], m.m[2][1], m.m[2][2]}, {-eye.x / 20.0f, -eye.y / 20.0f, -eye.z / 20.0f});
    EXPECT_EQ(orbiter.GetView()->GetFar(), 4500.0f);
    EXPECT_EQ(orbiter.GetView()->GetFov(), 1.0f);
  });
}

TEST(Orbiter, MouseTurnsItOnceAndHeldKeysAndPadButtonsMoveIt) {
  WithCamera<cam_Orbiter>([](cam_Orbiter& orbiter) {
    const float longitude = orbiter.GetLongitude();
    MouseEvent(1, 10);
    MouseEvent(2, -5);
    CameraFrame();
    EXPECT_NEAR(orbiter.GetLongitude(), longitude + 0.2f, kTolerance);
    EXPECT_NEAR(orbiter.GetLatitude(), 0.523599f + 0.1f, kTolerance);
    CameraFrame();
    EXPECT_NEAR(orbiter.GetLongitude(), longitude + 0.2f, kTolerance) << "the axis was consumed";

    // Held, the up arrow moves it 0.5 closer a frame, through the origin.
    KeyEvent(Key("UPARROW"), true);
    for (int i = 0; i < 41; ++i) CameraFrame();
    KeyEvent(Key("UPARROW"), false);
    CameraFrame();
    EXPECT_EQ(orbiter.GetDistance(), -0.5f);
    KeyEvent(Key("DOWNARROW"), true);
    CameraFrame();
    KeyEvent(Key("DOWNARROW"), false);
    EXPECT_EQ(orbiter.GetDistance(), 0.0f);

    // The pad: button 1 moves out, 10 turns one way, 12 the other; both of a pair at
    // once cancel.
    ASSERT_TRUE(AttachPad());
    const float before = orbiter.GetLongitude();
    host::pad::SetButtons(0, PadButtons({1, 10}));
    for (int i = 0; i < 3; ++i) CameraFrame();
    host::pad::SetButtons(0, PadButtons({0, 1, 10, 12}));
    CameraFrame();
    host::pad::SetButtons(0, 0);
    CameraFrame();
    EXPECT_EQ(orbiter.GetDistance(), 1.5f);
    EXPECT_NEAR(orbiter.GetLongitude(), before + 0.15f, kTolerance);
  });
}

TEST(Rover, KeysMoveItAtItsSpeedAlongItsOwnAxes) {
  WithCamera<cam_Rover>([](cam_Rover& rover) {
    EXPECT_EQ(rover.GetSpeed(), 100.0f);
    const float step = 100.0f / 60.0f;  // 1.6667 a frame
    const struct {
      const char* key;
      Vec3 direction;
    } cases[] = {
        {"UPARROW", {0, 0, 1}}, {"DOWNARROW", {0, 0, -1}}, {"7", {0, 1, 0}},
        {"1", {0, -1, 0}},      {"LEFTARROW", {-1, 0, 0}}, {"RIGHTARROW", {1, 0, 0}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.key);
      const Vec3 start = rover.GetPosition();
      KeyEvent(Key(c.key), true);
      CameraFrame();
      CameraFrame();
      KeyEvent(Key(c.key), false);
      CameraFrame();
      ExpectNear(rover.GetPosition(), {start.x + 2 * step * c.direction.x, start.y + 2 * step * c.direction.y,
                                       start.z + 2 * step * c.direction.z});
      ExpectNear(Position(rover), rover.GetPosition());
    }

    // Turned a quarter to the right, forwards is +x; the speed comes from the console.
    ConsoleLine("rover::speed 60");
    rover.SetYaw(kMath_Pi / 2);
    const Vec3 start = rover.GetPosition();
    KeyEvent(Key("UPARROW"), true);
    CameraFrame();
    KeyEvent(Key("UPARROW"), false);
    ExpectNear(rover.GetPosition(), {start.x + 1.0f, start.y, start.z});
    // The mouse turns it by 0.02 a count, once.
    MouseEvent(1, -25);
    CameraFrame();
    CameraFrame();
    EXPECT_NEAR(rover.GetYaw(), kMath_Pi / 2 - 0.5f, kTolerance);
  });
}

TEST(Rover, PadFliesAndTurnsIt) {
  WithCamera<cam_Rover>([](cam_Rover& rover) {
    ASSERT_TRUE(AttachPad());
    const float step = 100.0f / 60.0f;
    // Pressure 9 (control 25) full: forward; pressure 5 (control 21) half: right.
    host::pad::SetPressure(0, 9, 255);
    host::pad::SetPressure(0, 5, 51);
    CameraFrame();
    host::pad::SetPressure(0, 9, 0);
    host::pad::SetPressure(0, 5, 0);
    ExpectNear(rover.GetPosition(), {0.2f * step, 0.0f, 3.0f + step});

    // Pressure 0 (control 16) adds 0.05 to the yaw a frame, taking effect at the next
    // update: the frame after, forwards has turned.
    host::pad::SetPressure(0, 0, 255);
    CameraFrame();
    host::pad::SetPressure(0, 0, 0);
    EXPECT_NEAR(rover.GetYaw(), 0.05f, kTolerance);
    const Vec3 start = rover.GetPosition();
    host::pad::SetPressure(0, 9, 255);
    CameraFrame();
    host::pad::SetPressure(0, 9, 0);
    ExpectNear(rover.GetPosition(),
               {start.x + step * Float_Sin(0.05f), start.y, start.z + step * Float_Cos(0.05f)});
    // Pitch: pressure 3 (control 19) up, 2 (control 18) down.
    host::pad::SetPressure(0, 3, 255);
    CameraFrame();
    host::pad::SetPressure(0, 3, 0);
    EXPECT_NEAR(rover.GetPitch(), 0.05f, kTolerance);
  });
}

TEST(Rover, PadButtonsNarrowAndWidenTheFieldOfViewWithinItsBounds) {
  const struct {
    float fov;
    int button;
    float after;
  } cases[] = {
      {0.015f, 10, 0.005f},     // one step, then no further step
      {0.78f, 11, 0.79f},       // one step past the widest, then none
      {0.4636476f, 10, 0.4336476f},
  };
  const host::RunResult r = RunCameraMachine([&cases] {
    ASSERT_EQ(Renderer::Get()->Init(), 1);
    ASSERT_TRUE(AttachPad());
    for (const auto& c : cases) {
      SCOPED_TRACE(c.fov);
      cam_Rover rover(Vec3{0, 0, 0}, 0, 0, 0, 0.5f, 500.0f, c.fov);
      cam_Manager::Get()->Add(&rover);
      cam_Manager::Get()->Select(&rover);
      host::pad::SetButtons(0, PadButtons({c.button}));
      for (int i = 0; i < 3; ++i) CameraFrame();
      host::pad::SetButtons(0, 0);
      EXPECT_NEAR(rover.GetFov(), c.after, 1e-6f);
      EXPECT_NEAR(rover.GetView()->GetFov(), c.after, 1e-6f);
      cam_Manager::Get()->Remove(&rover);
    }
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(Rover, BindingsLastWhileItIsCurrentAndSpeedWhileItExists) {
  const host::RunResult r = RunCameraMachine([] {
    ASSERT_EQ(Renderer::Get()->Init(), 1);
    con_Bindings* bindings = con_Bindings::Get();
    const char* keys[] = {"MOUSEX", "MOUSEY", "UPARROW", "DOWNARROW", "7", "1", "LEFTARROW", "RIGHTARROW"};
    cam_Manager* manager = cam_Manager::Get();
    auto* rover = new cam_Rover;
    cam_Orbiter orbiter;
    manager->Add(rover);
    manager->Add(&orbiter);
    EXPECT_NE(con_FunctionSet::Get()->Find("rover", "speed"), nullptr);

    manager->Select(rover);
    EXPECT_STREQ(bindings->PressCommand(Key("UPARROW")), "rover::forwards");
    EXPECT_STREQ(bindings->ReleaseCommand(Key("1")), "rover::downwards");
    EXPECT_NE(con_FunctionSet::Get()->Find("rover", "strafe_left"), nullptr);

    // A second rover finds the speed taken and leaves it alone when it goes.
    {
      cam_Rover second;
      EXPECT_EQ(second.GetSpeed(), 100.0f);
    }
    ConsoleLine("rover::speed 30");
    EXPECT_EQ(rover->GetSpeed(), 30.0f);

    // Deactivated: none of its eight keys runs a rover command (the orbiter binds four
    // of them for itself), and its controls are gone from the console.
    manager->Select(&orbiter);
    for (const char* key : keys) {
      for (const char* bound : {bindings->PressCommand(Key(key)), bindings->ReleaseCommand(Key(key))})
        EXPECT_TRUE(bound == nullptr || std::string(bound).rfind("rover::", 0) != 0) << key;
    }
    EXPECT_EQ(bindings->PressCommand(Key("7")), nullptr);
    EXPECT_EQ(bindings->ReleaseCommand(Key("LEFTARROW")), nullptr);
    EXPECT_EQ(con_FunctionSet::Get()->Find("rover", "forwards"), nullptr);
    EXPECT_STREQ(bindings->PressCommand(Key("UPARROW")), "orbiter::move_in");

    // Destroyed while current: it leaves the ring, its keys and its speed with it, and
    // the console may still be told about the speed.
    manager->Select(rover);
    delete rover;
    EXPECT_EQ(manager->Contains(rover), 0);
    EXPECT_EQ(manager->GetCurrent(), &orbiter);
    EXPECT_EQ(con_FunctionSet::Get()->Find("rover", "speed"), nullptr);
    EXPECT_EQ(con_FunctionSet::Get()->Find("rover", "forwards"), nullptr);
    EXPECT_EQ(bindings->PressCommand(Key("7")), nullptr);
    ConsoleLine("rover::speed 5");
    manager->Remove(&orbiter);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(Rover, ExplicitSettingsRunTheDiscScriptAndRenderWithTheFixedPerspective) {
  iso::Tree disc;
  camera::AddRoverScript(disc);  // the demo disc's script
  const host::RunResult r = RunCameraMachine(
      [] {
        ASSERT_EQ(Renderer::Get()->Init(), 1);
        {
          cam_Rover plain;
          EXPECT_EQ(plain.GetSpeed(), 100.0f);
        }
        cam_Rover rover(Vec3{1, 2, 3}, 0.5f, 0.25f, 0.0f, 2.0f, 900.0f, 0.3f);
        EXPECT_EQ(rover.GetSpeed(), 40.0f) << "rover_cvars.ini sets it";
        EXPECT_EQ(rover.GetView()->GetNear(), 2.0f);
        EXPECT_EQ(rover.GetView()->GetFar(), 900.0f);
        cam_Manager::Get()->Add(&rover);
        cam_Manager::Get()->Select(&rover);
        CameraFrame();
        EXPECT_EQ(rover.GetView()->GetNear(), 0.5f);
        EXPECT_EQ(rover.GetView()->GetFar(), 500.0f);
        EXPECT_EQ(rover.GetView()->GetFov(), 0.3f);
        ExpectNear(Position(rover), {1, 2, 3});
        cam_Manager::Get()->Remove(&rover);
      },
      &disc);
  ASSERT_EQ(r.status, 0) << r.text;
}

}  // namespace
