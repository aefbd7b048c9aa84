// The TV director on a scripted field: which captions it raises and when, the car it
// chooses and the camera it shows; and the caption frame: fades and panel strips.
#include "tv/director/tv_Director.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/system/sys_FrameTimer.h"
#include "render/camera/cam_Manager.h"
#include "soundclient/snd_Commentary.h"
#include "tests/hud/HudTestMachine.h"
#include "tests/tv/RaceCameraFixtures.h"
#include "tests/tv/TvField.h"
#include "tv/caption/tv_CaptionPanel.h"
#include "tv/caption/tv_DriverCaptions.h"
#include "tv/camera/cam_RaceCamera.h"

namespace {

using tvtest::Field;

void At(float t, tv_Director& d) {
  sys_FrameTimer::SetTime(t);
  d.Update();
}

}  // namespace

// Driver caption from the leader's second lap, once per viewed car; fastest lap from the
// fastest car's third lap; retirements when their number changed; the final lap once.
TEST(TvDirector, RaisesCaptionsWhenTheirTimeHasCome) {
  RunHudMachine([] {
    Field field(4);
    sys_FrameTimer::SetTime(1.0f);
    tv_Director d(&field);
    At(2.0f, d);
    EXPECT_EQ(d.Caption(), nullptr);  // the first viewed car needs no introduction yet
    field.viewed = field.cars[1];
    At(3.0f, d);
    EXPECT_EQ(d.Caption(), nullptr);  // leader on lap 1
    field.Laps(2);
    field.viewed = field.cars[2];
    At(4.0f, d);
    ASSERT_NE(d.Caption(), nullptr);
    EXPECT_EQ(d.CaptionKind(), 1);
    EXPECT_EQ(static_cast<tv_DriverCaption*>(d.Caption())->Position(), 3);
    // Another car: its own caption replaces the first at once.
    field.viewed = field.cars[3];
    At(5.0f, d);
    ASSERT_NE(d.Caption(), nullptr);
    EXPECT_EQ(static_cast<tv_DriverCaption*>(d.Caption())->Position(), 4);
    // Done (its show time ran out while drawn), then deleted; no second driver caption
    // for the same car.
    d.Caption()->done = 1;
    At(16.0f, d);
    EXPECT_EQ(d.Caption(), nullptr);
    At(17.0f, d);
    EXPECT_EQ(d.Caption(), nullptr);

    // Fastest lap: only from the fastest car's third lap.
    field.facts[field.cars[0]].bestLap = 80000;
    d.NoteLapTime(field.cars[0]);
    EXPECT_EQ(d.FastestCar(), field.cars[0]);
    At(18.0f, d);
    EXPECT_EQ(d.Candidate(2), 0);
    field.Laps(3);
    At(19.0f, d);
    EXPECT_EQ(d.Candidate(2), 1);

    // Retirements: only when the number changed.
    d.NoteCarOfInterest(field.cars[2]);
    d.NoteCarOfInterest(field.cars[2]);
    EXPECT_EQ(d.Retired().size(), 1u);
    At(20.0f, d);
    EXPECT_EQ(d.Candidate(12), 1);

    // Not before 25 s without a caption; then one raised candidate a frame is drawn
    // and used up (the fastest-lap one makes its caption).
    auto raised = [&d] {
      int n = 0;
      for (int k = 2; k < tv_Director::kKinds; ++k) n += d.Candidate(k);
      return n;
    };
    const int before = raised();
    EXPECT_GE(before, 2);
    At(40.0f, d);
    EXPECT_EQ(raised(), before);
    At(42.0f, d);
    EXPECT_EQ(raised(), before - 1);
    // Each later draw, 25 s after the last caption left, takes another raised one; the
    // fastest-lap candidate stays raised until its turn comes and makes its caption.
    bool fastestShown = false;
    float t = 43.0f;
    for (int i = 0; i < 40 && !fastestShown; ++i) {
      if (d.Caption() != nullptr) {
        fastestShown = d.CaptionKind() == 2;
        d.Caption()->done = 1;
      }
      At(t, d);
      t += 26.0f;
    }
    EXPECT_TRUE(fastestShown);

    // The last lap of the viewed car: the final-lap caption, once per race.
    tv_Director last(&field);
    field.Laps(10);
    At(50.0f, last);
    ASSERT_NE(last.Caption(), nullptr);
    EXPECT_EQ(last.CaptionKind(), 3);
    last.Caption()->done = 1;
    At(61.0f, last);
    At(200.0f, last);
    EXPECT_EQ(last.Candidate(3), 0);
    EXPECT_EQ(last.Caption(), nullptr);
  });
}

// The viewed car changes after 40 s (20 s from 12th place down) to the most interesting
// running car; the director camera shows 22 s, the player camera 8 s from the leader's
// third lap; in the last lap the leader is followed on the director camera.
TEST(TvDirector, ChoosesCarsAndAlternatesCameras) {
  RunHudMachine([] {
    Field field(14);
    sys_FrameTimer::SetTime(1.0f);
    tv_Director d(&field);
    d.SetAutoSwitch(1);
    field.commentary[field.cars[5]].interest = 9.0f;
    field.Laps(3);
    At(30.0f, d);
    EXPECT_TRUE(field.asked.empty());
    At(41.5f, d);
    ASSERT_EQ(field.asked.size(), 1u);
    EXPECT_EQ(field.asked[0], field.cars[5]);
    EXPECT_EQ(cam_Manager::Get()->GetCurrent(), &field.director);
    // 22 s of the director camera, then 8 s of the player camera.
    At(63.0f, d);
    EXPECT_EQ(cam_Manager::Get()->GetCurrent(), &field.director);
    At(64.0f, d);
    EXPECT_EQ(cam_Manager::Get()->GetCurrent(), &field.player);
    EXPECT_EQ(d.Label().TextId(), 120);
    At(72.5f, d);
    EXPECT_EQ(cam_Manager::Get()->GetCurrent(), &field.director);
    EXPECT_EQ(d.Label().TextId(), 125);

    // 12th place: changed after 20 s.
    field.commentary[field.cars[5]].interest = 0.0f;
    field.commentary[field.cars[12]].interest = 5.0f;
    At(82.0f, d);
    ASSERT_EQ(field.asked.size(), 2u);
    EXPECT_EQ(field.asked[1], field.cars[12]);
    field.commentary[field.cars[12]].interest = 0.0f;
    field.commentary[field.cars[3]].interest = 5.0f;
    At(101.0f, d);
    EXPECT_EQ(field.asked.size(), 2u);
    At(102.5f, d);
    ASSERT_EQ(field.asked.size(), 3u);
    EXPECT_EQ(field.asked[2], field.cars[3]);

    // One running car's interest is refreshed a frame.
    const int before = field.detectCalls;
    for (int i = 0; i < 5; ++i) At(103.0f + 0.1f * static_cast<float>(i), d);
    EXPECT_EQ(field.detectCalls - before, 5);

    // The leader's last lap: followed on the director camera only.
    field.facts[field.cars[0]].lap = 10;
    d.NoteLapTime(field.cars[0]);
    EXPECT_EQ(d.FinalLapMode(), 1);
    At(150.0f, d);
    EXPECT_EQ(field.asked.back(), field.cars[0]);
    for (float t = 151.0f; t < 200.0f; t += 1.0f) {
      At(t, d);
      EXPECT_EQ(cam_Manager::Get()->GetCurrent(), &field.director) << t;
    }

    // An offer beats the current target's interest (none: 0).
    field.commentary[field.cars[7]].interest = 3.0f;
    d.OfferCar(field.cars[7]);
    EXPECT_EQ(field.director.target, field.cars[7]);
    EXPECT_FLOAT_EQ(d.CameraHold(), 1.0f);
  });
}

// No running car: nothing is chosen and nothing is shown.
TEST(TvDirector, AFieldWithoutRunningCarsIsLeftAlone) {
  RunHudMachine([] {
    Field field(2);
    sys_FrameTimer::SetTime(1.0f);
    tv_Director d(&field);
    d.SetAutoSwitch(1);
    d.NoteCarOfInterest(field.cars[0]);
    d.NoteCarOfInterest(field.cars[1]);
    field.Laps(4);
    for (float t = 2.0f; t < 100.0f; t += 7.0f) At(t, d);
    EXPECT_EQ(d.Caption(), nullptr);
    EXPECT_TRUE(field.asked.empty());
    d.ForgetCar(field.cars[0]);
    EXPECT_EQ(d.Retired().size(), 1u);
  });
}

// A 10 s caption fades in over 0.3 s and out over the last 0.3 s, then is done; a panel
// opens and closes its strips from the middle line.
TEST(TvCaption, FadesAndPanelStrips) {
  RunHudMachine([] {
    Field field(1);
    sys_FrameTimer::SetTime(0.0f);
    tv_FinalLapCaption caption(nullptr, field.cars[0]);
    const struct {
      float t, alpha;
      int done;
    } fades[] = {{0.15f, 0.5f, 0}, {0.3f, 1.0f, 0}, {9.7f, 1.0f, 0}, {9.85f, 0.5f, 0}, {10.01f, 0.0f, 1}};
    for (const auto& f : fades) {
      EXPECT_NEAR(caption.Fade(f.t, 10.0f), f.alpha, 1e-4f) << f.t;
      EXPECT_EQ(caption.done, f.done) << f.t;
    }
    tv_CaptionPanel panel(152, 424, 1);
    const struct {
      double t;
      int kind, height, top;
    } strips[] = {{2.0, 0, 0, 0},   {2.2, 1, 13, 428}, {3.0, 1, 20, 424}, {4.3, 1, 6, 431},
                  {4.6, 2, 13, 428}, {5.0, 2, 20, 424}, {6.8, 0, 0, 0}};
    for (const auto& s : strips) {
      const tv_CaptionPanel::Strip strip = panel.StripAt(s.t);
      EXPECT_EQ(strip.kind, s.kind) << s.t;
      if (s.kind != 0) {
        EXPECT_EQ(strip.height, s.height) << s.t;
        EXPECT_EQ(strip.top, s.top) << s.t;
      }
    }
  });
}
