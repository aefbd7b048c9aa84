// The particle effects: what their curves and timers make of the system by age, how
// the pulled effects aim their attraction, and the two sprite effects.
#include "world/particles/part_Effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "tests/world/WorldTestMachine.h"
#include "tests/world/particles/ParticleTestView.h"

namespace {

// NaN marks a field that a row does not check; Expect skips it.
constexpr float kAny = std::numeric_limits<float>::quiet_NaN();

// What a row reads off the effect's system after its run.
struct Seen {
  float life = kAny, sizeStart = kAny, sizeEnd = kAny;
  float colourStart[4] = {kAny, kAny, kAny, kAny};
  float colourEnd[4] = {kAny, kAny, kAny, kAny};
  // -1 leaves emission unchecked; 0 or 1 is what a row expects.
  int emitting = -1;
};

Seen Read(const part_System& s) {
  Seen seen;
  seen.life = s.Life();
  seen.sizeStart = s.SizeStart();
  seen.sizeEnd = s.SizeEnd();
  for (int c = 0; c < 4; ++c) seen.colourStart[c] = s.ColourStart()[c], seen.colourEnd[c] = s.ColourEnd()[c];
  seen.emitting = s.IsEmitting();
  return seen;
}

// A NaN expectation is skipped; any other value must lie within 1e-4 of the one seen.
void Expect(float expected, float seen, const std::string& what) {
  if (!std::isnan(expected)) {
    EXPECT_NEAR(seen, expected, 1e-4f) << what;
  }
}

// Ages are counted in updates at 60 a second: 900 updates is 15 s and 1800 is 30 s. 200 updates is
// past tyre smoke's 3 s (180 updates). Eight spark updates is about 0.133 s, still emitting; ten
// is about 0.167 s, past 0.15 s.
TEST(ParticleEffects, CurvesAndTimersByAge) {
  RunWorldMachine([] {
    ParticleTestView view;
    const auto updates = [](scn_SceneObject& e, int n) {
      for (int i = 0; i < n; ++i) e.Update();
    };
    struct Row {
      std::string name;
      std::function<Seen()> run;
      Seen expected;
    };
    // Every call builds a fresh smoke and restarts it, so the 15 s and 30 s rows do not share an
    // age.
    auto oil = [&](int frames) {
      part_OilSmoke smoke;
      smoke.Restart();
      updates(smoke, frames);
      return Read(smoke.System());
    };
    // Only the fields set below are checked; the rest keep kAny.
    Seen oil15, oil30, tyre, flame4, flame5, sparks;
    oil15.life = 4.5f, oil15.sizeStart = 0.8f, oil15.sizeEnd = 2.5f;
    oil15.colourStart[0] = 0.4f, oil15.colourStart[3] = 0.8f, oil15.colourEnd[3] = 0.0f;
    oil30.life = 3.0f, oil30.sizeStart = 0.6f, oil30.sizeEnd = 2.0f;
    oil30.colourStart[0] = 0.3f, oil30.colourStart[3] = 0.6f;
    // Tyre smoke past its 3 s: constant colour, no fade.
    const float settled[4] = {0.5f, 0.5f, 0.55f, 0.7f};
    for (int c = 0; c < 4; ++c) tyre.colourStart[c] = tyre.colourEnd[c] = settled[c];
    flame4.emitting = 1;
    flame5.emitting = 0;
    sparks.emitting = 0;
    const Row rows[] = {
        {"oil smoke at 15 s", [&] { return oil(900); }, oil15},
        {"oil smoke at 30 s", [&] { return oil(1800); }, oil30},
        {"tyre smoke after 3 s",
         [&] {
           part_TyreSmoke smoke(1, 1);
           smoke.SetActive(1);
           updates(smoke, 200);
           return Read(smoke.System());
         },
         tyre},
        {"exhaust flame, fourth update",
         [&] {
           // The flame emits up to its fourth update and stops by its fifth.
           part_ExhaustFlame flame;
           updates(flame, 4);
           return Read(flame.System());
         },
         flame4},
        {"exhaust flame, fifth update",
         [&] {
           part_ExhaustFlame flame;
           updates(flame, 5);
           return Read(flame.System());
         },
         flame5},
        {"sparks past 0.15 s",
         [&] {
           part_Sparks s;
           s.SetActive(1);
           updates(s, 8);
           const int early = s.System().IsEmitting();
           // If this call reset the age, the two more updates would reach only 2/60 s and the
           // sparks would still emit.
           s.SetActive(1);  // on while on: the age runs on
           updates(s, 2);
           Seen seen = Read(s.System());
           EXPECT_EQ(early, 1);
           return seen;
         },
         sparks},
    };
    for (const Row& row : rows) {
      const Seen seen = row.run();
      Expect(row.expected.life, seen.life, row.name + " life");
      Expect(row.expected.sizeStart, seen.sizeStart, row.name + " size start");
      Expect(row.expected.sizeEnd, seen.sizeEnd, row.name + " size end");
      for (int c = 0; c < 4; ++c) {
        Expect(row.expected.colourStart[c], seen.colourStart[c], row.name + " colour start " + std::to_string(c));
        Expect(row.expected.colourEnd[c], seen.colourEnd[c], row.name + " colour end " + std::to_string(c));
      }
      if (row.expected.emitting >= 0) {
        EXPECT_EQ(seen.emitting, row.expected.emitting) << row.name;
      }
    }

    // A spent flame finishes once its particles (0.075 to 0.08 s) have died.
    part_ExhaustFlame flame;
    updates(flame, 12);
    // Twelve updates is 0.2 s, well past the particles' 0.08 s life.
    EXPECT_EQ(flame.System().IsFinished(), 1);
  });
}

TEST(ParticleEffects, PulledEffectsAimTheirAttractionBySpeed) {
  RunWorldMachine([] {
    ParticleTestView view;
    // Ground cloud at 18.18 m/s (stored 40), kind clear, on: b = 1.
    part_GroundCloud cloud(0, 0);
    // 40 / 2.2 is about 18.18 m/s, and at that speed the attractor reads y 2.25 and w 8.5.
    cloud.SetSpeed(40.0f / 2.2f);
    cloud.SetActive(1);
    cloud.Update();
    EXPECT_NEAR(cloud.System().Attractor().y, 2.25f, 1e-4f);
    EXPECT_FLOAT_EQ(cloud.System().Attractor().z, -5.0f);
    EXPECT_NEAR(cloud.System().Attractor().w, 8.5f, 1e-4f);
    EXPECT_EQ(cloud.System().Mode(), 1);
    cloud.SetActive(0);
    // Switching off sets mode 0 at once, with no Update.
    EXPECT_EQ(cloud.System().Mode(), 0);

    // Water spray below 20 / 2.2 m/s.
    part_WaterSpray spray;
    // 5 m/s is below 20 / 2.2, about 9.09 m/s, so the spray takes its slow sizes and its fixed
    // attractor.
    spray.SetSpeed(5.0f);
    spray.SetActive(1);
    spray.Update();
    EXPECT_FLOAT_EQ(spray.System().SizeStart(), 0.7f);
    EXPECT_FLOAT_EQ(spray.System().SizeVariance(), 0.2f);
    EXPECT_FLOAT_EQ(spray.System().SizeEnd(), 6.0f);
    EXPECT_FLOAT_EQ(spray.System().Attractor().y, 2.5f);
    EXPECT_FLOAT_EQ(spray.System().Attractor().z, 0.0f);
    EXPECT_FLOAT_EQ(spray.System().Attractor().w, 2.0f);

    // A gravel spray going backwards is pulled to +z and emitted ahead of the wheel.
    part_GravelSpray gravel;
    gravel.SetSpeed(-3.0f);
    gravel.SetActive(1);
    gravel.Update();
    Matrix44 wheel = Matrix44::kIdentity;
    Matrix44::SetRow(wheel, 3, Vec4{1.0f, 0.3f, 2.0f, 1.0f});
    // The transform is set after the Update. The system still sits at y 0 even though the wheel is
    // at 0.3.
    gravel.SetTransform(wheel);
    EXPECT_FLOAT_EQ(gravel.System().Attractor().z, 25.0f);
    EXPECT_FLOAT_EQ(gravel.System().DrawOffset().z, 2.33f);
    EXPECT_FLOAT_EQ(gravel.System().DrawOffset().y, 0.1f);
    EXPECT_FLOAT_EQ(gravel.System().Position().y, 0.0f);
  });
}

TEST(ParticleEffects, FlashAndTailLightFlares) {
  RunWorldMachine([] {
    ParticleTestView view;
    // The flash grows by 30 a second from 0.1875 and is gone after 0.3 s; a second
    // start while it runs keeps its age.
    part_Flare flash;
    flash.SetPosition(Vec4{1.0f, 2.0f, 3.0f, 1.0f});
    flash.Start();
    // Six updates is 0.1 s, so the size is 0.1 * 30 + 0.1875 = 3.1875.
    for (int i = 0; i < 6; ++i) flash.Update();
    flash.Start();
    EXPECT_NEAR(flash.Age(), 0.1f, 1e-5f);
    EXPECT_NEAR(flash.Size(), 0.1f * 30.0f + 0.1875f, 1e-4f);
    // 19 updates in all is about 0.317 s, past the flash's 0.3 s.
    for (int i = 0; i < 13; ++i) flash.Update();
    EXPECT_EQ(flash.IsRunning(), 0);

    // Tail light: mode 5 is mode 0; mode 2 flashes 255, 243, ... 15, 3, 255.
    part_LightFlare light;
    Matrix44 car = Matrix44::kIdentity;
    light.SetTransform(car, Vec4{0.0f, 0.3f, -1.685f, 1.0f});
    EXPECT_EQ(light.IsHidden(), 0);
    light.SetMode(5);
    EXPECT_EQ(light.Mode(), 0);
    EXPECT_EQ(light.Alpha(), 0);
    light.SetMode(2);
    EXPECT_EQ(light.Alpha(), 255);
    // Each update takes 12 off the alpha: 255 - 21 * 12 = 3, and the 22nd wraps back to 255.
    for (int i = 0; i < 21; ++i) light.Update();
    EXPECT_EQ(light.Alpha(), 3);
    light.Update();
    EXPECT_EQ(light.Alpha(), 255);
    EXPECT_EQ(light.GlowVertex()[7], 255u);
    // Far from the eye: hidden, the alpha stands still.
    Matrix44::SetRow(car, 3, Vec4{0.0f, 0.0f, 20000.0f, 1.0f});
    light.SetTransform(car, Vec4{0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(light.IsHidden(), 1);
    light.Update();
    EXPECT_EQ(light.Alpha(), 255);
  });
}

TEST(ParticleEffects, TheLensMeshLivesAsLongAsALightFlareUsesIt) {
  RunWorldMachine([] {
    // The two flares share one lens mesh. FreeSharedMesh keeps it while a flare still uses it, and
    // deleting the last user frees it and brings the user count to 0.
    auto* first = new part_LightFlare;
    auto* second = new part_LightFlare;
    const void* mesh = part_LightFlare::SharedMesh();
    ASSERT_NE(mesh, nullptr);
    delete first;
    EXPECT_EQ(part_LightFlare::SharedMesh(), mesh);
    part_LightFlare::FreeSharedMesh();
    EXPECT_EQ(part_LightFlare::SharedMesh(), mesh);
    delete second;
    EXPECT_EQ(part_LightFlare::SharedMesh(), nullptr);
    EXPECT_EQ(part_LightFlare::SharedMeshUsers(), 0);
  });
}

}  // namespace
