// The particle engine: pool sizes, emission per step with the fraction carried, the
// random draws' pattern, the step's action by (paused, emitting) with live and dead
// slots, the floor and the strict end of life, Reset, and the view gate.
#include "world/particles/part_System.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/queue/gfx_RenderQueue.h"
#include "tests/world/WorldTestMachine.h"
#include "tests/world/particles/ParticleTestView.h"

namespace {

// How many slots hold a particle emitted during the last step (age still 0, life set).
int JustEmitted(const part_System& s) {
  int n = 0;
  for (int i = 0; i < s.Count(); ++i) n += s.Particle(i).age == 0.0f && s.Particle(i).life > 0.0f;
  return n;
}

bool Hidden(const part_Particle& p) {
  for (int i = 0; i < 8; ++i)
    if (p.vertex[i] != 0) return false;
  return true;
}

// A system straight up from the origin, no gravity: position y tells the steps moved.
void Plain(part_System& s, u32 rate, float life) {
  s.Create(rate, life, 0.0f);
  const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f}, none[4] = {};
  s.SetColours(white, none, white);
  s.SetSize(0.5f, 0.0f, 0.5f);
  s.SetSpeed(6.0f, 0.0f);
  s.SetTransform(Matrix44::kIdentity, 1);
}

TEST(ParticleSystem, ThePoolHoldsRateTimesTheLongestLifeRoundedUp) {
  RunWorldMachine([] {
    const struct {
      u32 rate;
      float life, variance;
      int count;
    } cases[] = {{25, 0.45f, 0.075f, 14}, {20, 6.0f, 0.0f, 120}, {12, 1.3f, -0.075f, 17}};
    for (const auto& c : cases) {
      part_System s;
      s.Create(c.rate, c.life, c.variance);
      EXPECT_EQ(s.Count(), c.count) << c.rate;
      EXPECT_EQ(s.IsFinished(), 1);
      EXPECT_EQ(s.IsEmitting(), 0);
      // Every slot has its own hidden vertex pair in the packet.
      for (int i = 0; i < s.Count(); ++i) {
        EXPECT_TRUE(Hidden(s.Particle(i)));
        if (i > 0) {
          EXPECT_NE(s.Particle(i).vertex, s.Particle(i - 1).vertex);
        }
      }
    }
  });
}

TEST(ParticleSystem, EmitsTheRateOverASecondCarryingTheFractionAndDrawsInGroupsOfFour) {
  RunWorldMachine([] {
    const struct {
      u32 rate;
      int low, high;
    } cases[] = {{25, 0, 1}, {100, 1, 2}};
    for (const auto& c : cases) {
      part_System s;
      Plain(s, c.rate, 2.0f);
      s.SetActive(1);
      int total = 0;
      float previousLast = -1.0f;
      for (int step = 0; step < 60; ++step) {
        s.Update();
        const int n = JustEmitted(s);
        EXPECT_GE(n, c.low);
        EXPECT_LE(n, c.high);
        total += n;
        const float* r = s.RandomScratch();
        if (n > 0) {
          // The group's first draw reads without advancing: r4 repeats r3, and r0
          // repeats the previous particle's r7.
          EXPECT_EQ(r[4], r[3]);
          if (n == 1 && previousLast >= 0.0f) {
            EXPECT_EQ(r[0], previousLast);
          }
          previousLast = r[7];
        }
        for (int i = 0; i < 8; ++i) {
          EXPECT_GE(r[i], 0.0f);
          EXPECT_LT(r[i], 1.0f);
        }
      }
      EXPECT_GE(total, static_cast<int>(c.rate) - 1);
      EXPECT_LE(total, static_cast<int>(c.rate));
    }
  });
}

TEST(ParticleSystem, EachStepActsOnLiveAndDeadSlotsByPausedAndEmitting) {
  RunWorldMachine([] {
    // After 3 steps at rate 61 three particles live (ages 2, 1 and 0 steps); the other
    // slots are dead. Then one step with the row under test.
    const struct {
      int paused, emitting;
      bool liveMoved;   // the live particles aged and moved
      int emitted;      // new particles in dead slots
      int alive;        // vertices written or particles emitted this step
    } rows[] = {
        {1, 1, false, 0, 3},
        {1, 0, false, 0, 3},
        {0, 0, true, 0, 3},
        {0, 1, true, 1, 4},
    };
    for (const auto& row : rows) {
      part_System s;
      Plain(s, 61, 0.5f);
      s.SetActive(1);
      for (int i = 0; i < 3; ++i) s.Update();
      std::vector<part_Particle> before(&s.Particle(0), &s.Particle(0) + s.Count());
      s.SetPaused(row.paused);
      s.SetActive(row.emitting);
      s.Update();
      int moved = 0, written = 0, emitted = 0, live = 0;
      for (int i = 0; i < s.Count(); ++i) {
        const part_Particle& p = s.Particle(i);
        const bool wasLive = before[i].age < before[i].life;
        if (wasLive) {
          ++live;
          moved += p.position.y != before[i].position.y && p.age > before[i].age;
          written += !Hidden(p);
        } else if (p.life > 0.0f) {
          ++emitted;
          EXPECT_TRUE(Hidden(p)) << "a new particle is drawn from the next step";
        } else {
          EXPECT_TRUE(Hidden(p));
        }
      }
      EXPECT_EQ(live, 3);
      EXPECT_EQ(moved, row.liveMoved ? 3 : 0) << row.paused << row.emitting;
      EXPECT_EQ(written, 3) << row.paused << row.emitting;
      EXPECT_EQ(emitted, row.emitted) << row.paused << row.emitting;
      EXPECT_EQ(s.AliveCount(), row.alive) << row.paused << row.emitting;
    }
  });
}

TEST(ParticleSystem, AParticleDiesAtTheFloorAndWhenItsAgeReachesItsLifeExactly) {
  RunWorldMachine([] {
    // Life of exactly two steps: alive after one step, dead (hidden) at the second.
    part_System s;
    Plain(s, 61, part_System::kStepTime + part_System::kStepTime);
    s.SetActive(1);
    s.Update();  // emitted
    s.SetActive(0);
    s.Update();  // one step old
    EXPECT_FALSE(Hidden(s.Particle(0)));
    EXPECT_EQ(s.AliveCount(), 1);
    s.Update();  // age = life
    EXPECT_TRUE(Hidden(s.Particle(0)));
    EXPECT_EQ(s.AliveCount(), 0);
    s.Update();
    EXPECT_EQ(s.IsFinished(), 1);

    // Thrown down from 0.5 above the emitter's floor: drawn on the step it passes the
    // floor, dead from the next.
    part_System f;
    Plain(f, 61, 2.0f);
    f.SetSpeed(-18.0f, 0.0f);  // a cone of 0 about +y: straight down, 0.3 a step
    f.SetSize(0.01f, 0.0f, 0.01f);
    f.SetActive(1);
    f.Update();
    f.SetActive(0);
    const part_Particle& p = f.Particle(0);
    int steps = 0;
    while (p.age < p.life && steps < 10) {
      f.Update();
      ++steps;
    }
    EXPECT_EQ(steps, 2);  // y -0.3, then -0.6 < floor -0.5
    EXPECT_FALSE(Hidden(p));
    f.Update();
    EXPECT_TRUE(Hidden(p));
  });
}

TEST(ParticleSystem, AfterResetDrawAppendsNothingUntilAParticleIsWritten) {
  RunWorldMachine([] {
    ParticleTestView view;
    part_System s;
    Plain(s, 61, 0.5f);
    s.SetActive(1);
    for (int i = 0; i < 5; ++i) s.Update();
    u8* cursor = gfx_RenderQueue::GetCursor();
    s.Draw();
    EXPECT_GT(gfx_RenderQueue::GetCursor(), cursor);
    s.Reset();
    for (int i = 0; i < s.Count(); ++i) EXPECT_FALSE(s.Particle(i).age < s.Particle(i).life);
    cursor = gfx_RenderQueue::GetCursor();
    s.Draw();
    s.Update();  // finished cleared, nothing emits: still nothing to draw
    s.Draw();
    EXPECT_EQ(gfx_RenderQueue::GetCursor(), cursor);
    s.SetActive(1);
    s.Update();  // one emitted
    s.Draw();
    EXPECT_GT(gfx_RenderQueue::GetCursor(), cursor);
  });
}

TEST(ParticleSystem, BehindTheViewOrTooFarEmissionStopsWhileParticlesAge) {
  RunWorldMachine([] {
    ParticleTestView view;
    const struct {
      Vec4 eye, forward;
      int visible;
    } cases[] = {
        {{0.0f, 1.0f, -10.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, 1},   // 10 ahead
        {{0.0f, 1.0f, 10.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, 0},    // behind
        {{0.0f, 1.0f, -60.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, 0},   // beyond 40
    };
    for (const auto& c : cases) {
      part_System s;
      Plain(s, 61, 1.0f);
      s.SetActive(1);
      for (int i = 0; i < 3; ++i) s.Update();
      view.Look(c.eye, c.forward);
      const float age = s.Particle(0).age;
      EXPECT_EQ(s.CheckVisible(), c.visible);
      EXPECT_EQ(s.IsEmitting(), c.visible);
      s.Update();
      EXPECT_GT(s.Particle(0).age, age);
      EXPECT_EQ(JustEmitted(s), c.visible);
    }
    // No view at all: not visible.
    gfx_RenderQueue::ForgetView(view.View());
    part_System s;
    Plain(s, 61, 1.0f);
    EXPECT_EQ(s.CheckVisible(), 0);
    EXPECT_FLOAT_EQ(s.ViewDistance(), 45.0f);
  });
}

TEST(ParticleSystem, SetLifeKeepsToTheLifeThePoolWasSizedFor) {
  RunWorldMachine([] {
    part_System s;
    s.Create(10, 2.0f, 0.0f);
    s.SetLife(5.0f);
    EXPECT_FLOAT_EQ(s.Life(), 2.0f);
    s.SetLife(1.5f);
    EXPECT_FLOAT_EQ(s.Life(), 1.5f);
  });
}

}  // namespace
