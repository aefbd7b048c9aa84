// The car view: eyes of the fixed and chase modes, the roll-over fallback, the team
// tables, the flag panel frame by frame, the wrong-way sign, the corner sign and the
// listener record.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/files/RaceNames.h"

#include "hud/hud_CarView.h"
#include "sonra/snd_Protocol.h"
#include "soundclient/snd_Interface.h"
#include "tests/hud/HudTestMachine.h"
#include "tests/support/SoundRecords.h"
#include "tests/tv/RaceCameraFixtures.h"
#include "tools/hud/CarViewBitmaps.h"
#include "tools/hud/HudAtlas.h"

namespace {

void ExpectEye(const hud_CarView& view, float x, float y, float z, const char* what) {
  EXPECT_NEAR(view.GetEye().x, x, 1e-4f) << what;
  EXPECT_NEAR(view.GetEye().y, y, 1e-4f) << what;
  EXPECT_NEAR(view.GetEye().z, z, 1e-4f) << what;
}

}  // namespace

TEST(CarView, TeamRowsFallBackToTheFirstOutsideTheTables) {
  const int cases[][2] = {{1, 0}, {11, 10}, {6, 5}, {0, 0}, {12, 0}, {-3, 0}};
  for (const auto& c : cases) EXPECT_EQ(hud_CarView::TeamRow(c[0]), c[1]) << c[0];
  // Every team of the race data ("teamno" of its team script) has a row of its own.
  for (int team = 0; team < names::kTeamCount; ++team) {
    const int number = names::TeamNumber(team);
    EXPECT_TRUE(number >= 1 && number <= hud_CarView::kTeamRows) << names::kTeams[team];
    EXPECT_EQ(hud_CarView::TeamRow(number), number - 1) << names::kTeams[team];
  }
}

// The disc's bitmaps hold a picture at every texel rectangle the car view samples: the
// four frames of each flag bitmap, the corner sign's pieces and icons, the wrong-way
// sign's two pieces and the flag panel's tab in the HUD bits.
TEST(CarView, TheBitmapsHoldEveryPieceTheViewSamples) {
  enum { kHudBitsC = -1 };
  struct Piece {
    int bitmap;  // CarViewBitmapNames() index, or kHudBitsC
    int u0, v0, u1, v1;
  };
  std::vector<Piece> pieces;
  for (int flag = 0; flag < 4; ++flag) {
    for (int frame = 0; frame < 4; ++frame) pieces.push_back({flag, (frame & 1) * 64, (frame & 2) * 32, 0, 0});
  }
  for (Piece& p : pieces) p.u1 = p.u0 + 64, p.v1 = p.v0 + 64;
  const Piece fixed[] = {
      {4, 1, 20, 28, 56},    {4, 1, 56, 28, 92},     {4, 29, 20, 56, 92},   {4, 66, 0, 103, 19},
      {4, 1, 0, 38, 19},     {4, 66, 24, 89, 64},    {4, 49, 100, 71, 127}, {4, 112, 78, 127, 127},
      {4, 105, 0, 126, 37},  {4, 88, 82, 110, 127},  {4, 73, 83, 87, 127},  {5, 5, 7, 64, 27},
      {5, 0, 39, 64, 59},    {kHudBitsC, 78, 64, 102, 85}, {kHudBitsC, 102, 64, 103, 85},
  };
  pieces.insert(pieces.end(), std::begin(fixed), std::end(fixed));
  std::map<int, host::image::Image> images;
  for (const Piece& p : pieces) {
    if (images.count(p.bitmap) == 0) {
      images[p.bitmap] = p.bitmap == kHudBitsC ? hudfiles::PaintBitmap(3) : hudfiles::PaintCarViewBitmap(p.bitmap);
    }
    const host::image::Image& image = images[p.bitmap];
    ASSERT_LE(p.u1, image.width);
    ASSERT_LE(p.v1, image.height);
    int shown = 0;
    for (int v = p.v0; v < p.v1; ++v) {
      for (int u = p.u0; u < p.u1; ++u) shown += (image.rgba[static_cast<std::size_t>(v * image.width + u)] >> 24) != 0;
    }
    EXPECT_GE(shown * 10, (p.u1 - p.u0) * (p.v1 - p.v0)) << "bitmap " << p.bitmap << " at " << p.u0 << "," << p.v0;
  }
  EXPECT_EQ(hudfiles::CarViewBitmapNames()[4], "skins\\textures\\hud\\corners");
  EXPECT_EQ(std::string(hudfiles::AtlasBitmaps()[3].name), "fonts\\hudbitsc");
}

TEST(CarView, EyesOfTheModesAndTheRollOverFallback) {
  RunHudMachine([] {
    TestCar car;
    car.Place(10.0f, 0.0f, 20.0f);
    hud_CarView view("player", &car, 0, 512);
    EXPECT_EQ(car.view, &view);
    // Fixed modes, car facing +z: pivot P + F x pivot distance, eye back along F by the
    // distance (rotated by the yaw offset), up by the eye height.
    struct Case {
      int mode, team;
      float x, y, z;
    };
    const Case cases[] = {
        {3, 1, 10.0f, 0.7f, 20.0f + 5.0f - 2.29f},
        {5, 1, 10.0f, 0.5f, 20.0f + 1.0f + 0.71f},
        {2, 6, 10.0f, 0.92f, 20.0f + 1.0f - 0.62f},    // team 6: row 5
        {4, 3, 10.0f, 1.0f, 20.0f - 5.0f + 5.25f},     // the look-back view, yaw pi
        {2, 42, 10.0f, 0.89f, 20.0f + 1.0f - 0.78f},   // outside the tables: row 0
    };
    for (const Case& c : cases) {
      car.team = c.team;
      view.SetViewMode(c.mode);
      view.UpdateEye();
      ExpectEye(view, c.x, c.y, c.z, "mode");
      Matrix44 m;
      Matrix44::FromQuaternion(m, view.GetOrientation());
      // Modes 4 and 5 look back along -z (at the car from ahead), the others ahead.
      EXPECT_GT(c.mode == 4 || c.mode == 5 ? -m.m[2][2] : m.m[2][2], 0.9f) << c.mode;
    }
    EXPECT_EQ(view.GetViewModeTextId(), 113);

    // Tipped beyond about 45 degrees in a cockpit mode: mode 0, kept.
    view.SetViewMode(6);
    car.matrix.m[1][1] = 0.6f;
    view.UpdateEye();
    EXPECT_EQ(view.GetViewMode(), 0);
    car.matrix.m[1][1] = 1.0f;
    view.UpdateEye();
    EXPECT_EQ(view.GetViewMode(), 0);
    // Modes 11 and above are only stored.
    const float fov = view.GetFov();
    view.SetViewMode(11);
    EXPECT_EQ(view.GetViewMode(), 11);
    EXPECT_EQ(view.GetFov(), fov);

    // Chase modes: a chase direction pointing against the car's new direction is
    // replaced at once in mode 8, turned gradually in mode 0.
    for (int mode : {0, 8}) {
      car.Face(0.0f, 1.0f);
      car.velocity = Vec4{0.0f, 0.0f, 30.0f, 0.0f};
      view.SetViewMode(mode);
      for (int i = 0; i < 5; ++i) view.UpdateEye();
      EXPECT_GT(view.GetChaseDirection().z, 0.99f);
      car.Face(0.0f, -1.0f);
      car.velocity = Vec4{0.0f, 0.0f, -30.0f, 0.0f};
      view.UpdateEye();
      if (mode == 8) {
        EXPECT_LT(view.GetChaseDirection().z, -0.99f);
      } else {
        EXPECT_GT(view.GetChaseDirection().z, 0.99f);
      }
    }
    // Mode 0 at rest behind the car: the eye 4.154 back (no speed terms), 1.274 up.
    TestCar still;
    hud_CarView chase("player", &still, 0, 512);
    chase.UpdateEye();
    ExpectEye(chase, 0.0f, 1.274f, -4.154f, "chase");
    // Off the track the eye swings round the car looking for the surface and keeps the
    // last place tried: the upper angle just short of half a turn.
    still.overTrack = 0;
    chase.UpdateEye();
    EXPECT_GT(chase.GetEye().z, 4.0f);
  });
}

TEST(CarView, TheFlagPanelFrameByFrame) {
  RunHudMachine([] {
    TestCar car;
    hud_CarView view("player", &car, 0, 512);
    view.ShowFlag(0, 0xFFFFFF00u, 0, 100.0f);
    EXPECT_EQ(view.GetAlpha(), 1.0f);
    // Slide 7 a frame: 7 ... 63, 70.
    for (int f = 1; f <= 10; ++f) {
      view.StepFlag(1.0f);
      EXPECT_EQ(view.GetSlide(), 7 * f);
    }
    // Held at 68 while the pause counts to 10, then the unroll reaches 140 in 10 frames.
    for (int f = 1; f <= 10; ++f) {
      view.StepFlag(1.0f);
      EXPECT_EQ(view.GetSlide(), 68);
      EXPECT_EQ(view.GetPause(), f);
      EXPECT_EQ(view.GetUnroll(), 0);
    }
    for (int f = 1; f <= 12; ++f) {
      view.StepFlag(1.0f);
      EXPECT_EQ(view.GetUnroll(), f <= 10 ? 14 * f : 140);
    }
    // The same flag again only extends its time.
    view.ShowFlag(0, 0xFFFFFF00u, 1, 200.0f);
    EXPECT_EQ(view.GetFlagUntil(), 200.0f);
    EXPECT_EQ(view.GetAlpha(), 1.0f);
    EXPECT_EQ(view.GetPreviousAlpha(), 0.0f);
    EXPECT_EQ(view.GetUnroll(), 140);
    // Another flag cross-fades in place.
    view.ShowFlag(1, 0xFFFFFFFFu, 0, 200.0f);
    EXPECT_EQ(view.GetFlag(), 1);
    EXPECT_EQ(view.GetAlpha(), 0.0f);
    EXPECT_EQ(view.GetPreviousAlpha(), 1.0f);
    EXPECT_EQ(view.GetUnroll(), 140);
    view.StepFlag(1.0f);
    EXPECT_FLOAT_EQ(view.GetAlpha(), 0.1f);
    // Time up: fade out, then the pause, the unroll and the slide count down.
    int frames = 0;
    while (view.GetFlag() != -1 && frames < 200) {
      view.StepFlag(300.0f);
      ++frames;
    }
    EXPECT_EQ(view.GetFlag(), -1);
    EXPECT_EQ(frames, 1 + 10 + 10 + 10);  // alpha 0.1 -> 0, pause, unroll, slide 68 -> -2
    EXPECT_LE(view.GetSlide(), 0);
    view.ClearIndicators();
    EXPECT_EQ(view.GetFlag(), -1);
  });
}

TEST(CarView, WrongWayInWholeSecondsAndTheCornerSign) {
  RunHudMachine([] {
    TestCar car;
    hud_CarView view("player", &car, 0, 512);
    car.now = 10.5f;
    view.ShowWrongWay();
    EXPECT_EQ(view.GetWrongWayUntil(), 13.0f);
    const float times[] = {10.5f, 11.2f, 11.9f, 12.5f, 12.99f, 13.0f};
    const int shown[] = {1, 0, 0, 1, 1, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(view.WrongWayVisible(times[i]), shown[i]) << times[i];
    car.now = 10.9f;  // the latest start still ends on a visible second
    view.ShowWrongWay();
    EXPECT_EQ(view.GetWrongWayUntil(), 14.0f);
    EXPECT_EQ(view.WrongWayVisible(13.5f), 1);

    // The corner sign: fade in over 1/3 s, 255, fade out over the last 1/3 s.
    view.SetCornerSignEnabled(1);
    car.aidKind = 3;
    car.aidSide = 1;
    EXPECT_EQ(view.StepCornerSign(100.0f), 0);
    EXPECT_EQ(view.GetCornerKind(), 2);
    EXPECT_EQ(view.GetCornerSide(), 1);
    EXPECT_EQ(view.StepCornerSign(100.2f), static_cast<int>((100.2f - 100.0f) * 765.0f));
    EXPECT_EQ(view.StepCornerSign(102.0f), 255);
    // The same hint again does not restart it.
    EXPECT_EQ(view.StepCornerSign(104.8f), static_cast<int>((5.0f - (104.8f - 100.0f)) * 765.0f));
    EXPECT_EQ(view.StepCornerSign(105.0f), -1);
    EXPECT_EQ(view.GetCornerKind(), -1);
    // A new sign whose hint ends early is cut to its last half second.
    car.aidKind = 6;
    EXPECT_EQ(view.StepCornerSign(200.0f), 0);
    car.aidKind = -1;
    EXPECT_EQ(view.StepCornerSign(201.0f), 255);
    EXPECT_FLOAT_EQ(view.GetCornerStart(), 201.0f - 4.5f);
    EXPECT_EQ(view.StepCornerSign(201.5f), -1);
    // Hints outside 1-6, a disabled sign, the message strip and the introduction show
    // nothing.
    car.aidKind = 9;
    EXPECT_EQ(view.StepCornerSign(300.0f), -1);
    car.aidKind = 2;
    car.introOver = 0;
    EXPECT_EQ(view.StepCornerSign(301.0f), -1);
    car.introOver = 1;
    car.flag6 = 1;
    EXPECT_EQ(view.StepCornerSign(302.0f), -1);
    car.flag6 = 0;
    view.SetCornerSignEnabled(0);
    EXPECT_EQ(view.StepCornerSign(303.0f), -1);
  });
}

TEST(CarView, TheListenerRecordByteForByte) {
  RunHudMachine([] {
    TestCar car;
    car.Place(-1.7f, 2.9f, 100.2f);
    car.soundId = 12;
    hud_CarView view("player", &car, 0, 512);
    view.SetViewMode(3);  // eye (-1.7, 3.6, 102.91), looking along +z with up +y
    view.UpdateEye();
    view.UpdateListener(1);
    std::vector<testsupport::SoundRecord> batch = testsupport::SoundBatch();
    ASSERT_FALSE(batch.empty());
    const testsupport::SoundRecord& r = batch.back();
    EXPECT_EQ(r.command, snd::kSetListener);
    ASSERT_EQ(r.payload.size(), 24u);
    // Rows of the listener's rotation are the columns of the view matrix (its rows are
    // the view's axes), each element x 4096 truncated toward zero.
    Matrix44 m;
    Matrix44::FromQuaternion(m, view.GetOrientation());
    std::int32_t expected[24] = {0, 0, 0, 0, -1, 3, 102, 0};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) expected[8 + 4 * row + col] = static_cast<std::int32_t>(m.m[col][row] * 4096.0f);
    expected[20] = 1;   // player
    expected[21] = 3;   // view mode
    expected[22] = 2;   // kind: a car view
    expected[23] = 12;  // the car's sound id
    for (int i = 0; i < 24; ++i) {
      if (i % 4 == 3 && i < 20) continue;  // the words not filled
      EXPECT_EQ(r.payload[static_cast<std::size_t>(i)], expected[i]) << "word " << i;
    }
    EXPECT_GT(expected[18], 3900);  // looking nearly along +z
  });
}
