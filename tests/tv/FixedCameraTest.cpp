// The introduction flight, the pit, garage and podium cameras, and the rail camera.
#include <gtest/gtest.h>

#include <cmath>

#include "core/maths/crt_Random.h"
#include "sonra/snd_Protocol.h"
#include "soundclient/snd_Interface.h"
#include "tests/hud/HudTestMachine.h"
#include "tests/support/SoundRecords.h"
#include "tests/tv/RaceCameraFixtures.h"
#include "tv/camera/cam_Garage.h"
#include "tv/camera/cam_Introduction.h"
#include "tv/camera/cam_Pit.h"
#include "tv/camera/cam_Podium.h"
#include "tv/camera/cam_Rail.h"

TEST(Introduction, WrapsCountsLapsAndSkipsOnAFreshPress) {
  RunHudMachine([] {
    TestClient client;
    client.racingLine = client.AddLine("racingline", 100, 1.0f);
    cam_Introduction intro(&client);
    // Without camera positions the flight starts from the racing line's point 0: 16
    // points on.
    ASSERT_EQ(intro.Advance(0.0f), 1);
    EXPECT_EQ(intro.StartParameter(), 0.0f);
    EXPECT_EQ(intro.Parameter(), 16.0f);
    // 64 points a second: 1.25 s to point 96, then past the end to point 4 (a lap).
    ASSERT_EQ(intro.Advance(1.25f), 1);
    EXPECT_EQ(intro.Parameter(), 96.0f);
    EXPECT_EQ(intro.Laps(), 0);
    intro.Advance(1.375f);
    EXPECT_EQ(intro.Parameter(), 4.0f);
    EXPECT_EQ(intro.Laps(), 1);
    intro.Advance(2.0f);
    EXPECT_EQ(intro.Laps(), 1);
    intro.Advance(2.9f);  // 44 + 57.6: wraps again
    EXPECT_EQ(intro.Laps(), 2);

    // Skip latch: a press on the frame right after a frame that saw one is consumed.
    cam_Introduction skip(&client);
    skip.InputSink().Press();
    skip.Advance(0.0f);  // first frame: consumed
    EXPECT_EQ(skip.SkipRequested(), 0);
    skip.InputSink().Press();
    skip.Advance(0.1f);  // right after a press: consumed
    EXPECT_EQ(skip.SkipRequested(), 0);
    skip.Advance(0.2f);  // a frame without one
    skip.InputSink().Press();
    skip.Advance(0.3f);
    EXPECT_EQ(skip.SkipRequested(), 1);
    EXPECT_EQ(skip.GetShotTextId(0), -1);
  });
}

TEST(PitCamera, FramesTheCarAndSendsItsListener) {
  RunHudMachine([] {
    TestClient client;
    TestCar car;
    car.Place(100.0f, 2.0f, 50.0f);
    car.Face(1.0f, 0.0f);
    car.soundId = 5;
    client.entity = &car;
    cam_Pit pit(&client, 2);
    EXPECT_EQ(pit.GetTarget(0), nullptr);
    EXPECT_EQ(pit.GetShotTextId(0), 124);
    pit.SetPosition(0);
    // No car: nothing drawn, no listener.
    pit.Render();
    EXPECT_EQ(pit.ListenerDue(), 0);
    const std::size_t before = testsupport::SoundBatch().size();
    pit.PostRender();
    EXPECT_EQ(testsupport::SoundBatch().size(), before);

    EXPECT_EQ(pit.SetTarget(0, &car), 1);
    // Position 0 without a track description: distance -5.5, angle -1.53, height 6,
    // look height -1, about the car's flattened forward (+x) and side (-z) axes.
    ASSERT_EQ(pit.PlaceEye(), 1);
    const float a = -5.5f, d = -1.53f;
    EXPECT_NEAR(pit.Eye()[0], 100.0f - a * std::cos(d), 1e-4f);
    EXPECT_NEAR(pit.Eye()[1], 8.0f, 1e-4f);
    EXPECT_NEAR(pit.Eye()[2], 50.0f - a * std::sin(d), 1e-4f);
    snd_Listener listener;
    pit.FillListener(listener);
    EXPECT_EQ(listener.position.x, static_cast<std::int32_t>(pit.Eye()[0]));
    EXPECT_EQ(listener.viewKind, 2);
    EXPECT_EQ(listener.followedCar, 5);
    EXPECT_EQ(listener.player, 0);

    pit.Activate();
    EXPECT_EQ(client.viewOverride, 1);
    pit.Deactivate();
    EXPECT_EQ(client.viewOverride, 0);

    cam_Garage garage(nullptr);
    cam_Podium podium(&client);
    EXPECT_EQ(garage.GetShotTextId(0), -1);
    EXPECT_EQ(podium.GetShotTextId(0), -1);
    EXPECT_EQ(podium.SetTarget(0, &car), 0);
  });
}

TEST(RailCamera, KeepsItsEyeOnTheRailAndRefusesUnshownGhosts) {
  RunHudMachine([] {
    TestClient client;
    client.AddLine("pitrail1", 20, 2.0f);
    TestCar car;
    car.Face(1.0f, 0.0f);
    car.Place(10.0f, 0.0f, 3.0f);
    client.controlled = &car;
    cam_Rail rail(&client);
    EXPECT_EQ(rail.SelectRail("pitrail"), 0);
    EXPECT_EQ(rail.SelectRail("pitrail1"), 1);
    EXPECT_EQ(rail.GetShotTextId(0), 123);
    // The first frame takes the controlled car, draws a lead and places eye and aim at
    // the rail point nearest the aim point.
    crt::srand(1u);
    ASSERT_EQ(rail.Advance(), 1);
    EXPECT_EQ(rail.GetTarget(0), &car);
    const float lead = rail.Lead();
    EXPECT_GE(lead, 0.0f);
    EXPECT_LE(lead, 9.9609375f);
    EXPECT_EQ(lead / 0.0390625f, std::floor(lead / 0.0390625f));
    // The car runs far beyond the rail's end: the eye stops at point count - 1.
    car.Place(500.0f, 0.0f, 3.0f);
    for (int i = 0; i < 400; ++i) {
      rail.Advance();
      ASSERT_GE(rail.EyeParameter(), 1.0f);
      ASSERT_LE(rail.EyeParameter(), 19.0f);
    }
    EXPECT_NEAR(rail.EyeParameter(), 19.0f, 0.5f);
    // And before its start: the eye stops at point 1.
    car.Place(-300.0f, 0.0f, 3.0f);
    for (int i = 0; i < 400; ++i) rail.Advance();
    EXPECT_NEAR(rail.EyeParameter(), 1.0f, 0.5f);
    // Paused: eye and aim stay.
    car.Place(20.0f, 0.0f, 3.0f);
    client.paused = 1;
    const float eye = rail.EyeParameter(), aim = rail.AimParameter();
    for (int i = 0; i < 10; ++i) rail.Advance();
    EXPECT_EQ(rail.EyeParameter(), eye);
    EXPECT_EQ(rail.AimParameter(), aim);
    client.paused = 0;

    TestCar ghost;
    ghost.ghost = 1;
    ghost.shown = 0;
    EXPECT_EQ(rail.SetTarget(0, &ghost), 0);
    EXPECT_EQ(rail.GetTarget(0), &car);
    ghost.shown = 1;
    EXPECT_EQ(rail.SetTarget(0, &ghost), 1);

    snd_Listener listener;
    rail.FillListener(listener);
    EXPECT_EQ(listener.viewKind, 1);
    EXPECT_EQ(listener.followedCar, ghost.soundId);
  });
}
