// The client's commentary triggers: the 3-second spacing of requests, the 20-second gate
// of a car's collisions, the lap-time thresholds and the scoring without requests
// outside a race. Requests are seen through the debug sink (which names each sent one).
#include "soundclient/snd_Commentary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sonra/SoundTestMachine.h"

namespace {

std::vector<std::string> g_Lines;

snd_CommentaryView View(float now, int kind = 0) {
  snd_CommentaryView v;
  v.now = now;
  v.sessionKind = kind;
  v.speedSquared = 900.0f;
  v.position = 4;
  v.car = 7;
  return v;
}

}  // namespace

TEST(snd_CommentaryTriggers, SpacingCollisionGateAndLapThresholds) {
  RunSoundMachine([](snd_Interface*) {
    snd_Commentary::ResetShared();
    snd_Commentary::SetDebugSink([](const char* line) { g_Lines.emplace_back(line); });
    // Two requests 2 s apart: the second is not sent; 3 s apart: both are.
    EXPECT_EQ(snd_Commentary::Request(View(100.0f), {43}), 1);
    EXPECT_EQ(snd_Commentary::Request(View(102.0f), {43}), 0);
    EXPECT_EQ(snd_Commentary::Request(View(103.0f), {43}), 1);
    EXPECT_EQ(g_Lines, (std::vector<std::string>{"Commentary : superb time", "Commentary : superb time"}));

    // Laps against a best of 90 s: 0.5 % slower gives 43, 3 % nothing, 6 % 82 or 84; a
    // lap faster than the session's fastest gives 43.
    struct Lap {
      int ms, best, fastest, laps;
      bool sent;
    };
    const Lap laps[] = {{90450, 90000, 0, 5, true},  {92700, 90000, 0, 5, false}, {95400, 90000, 0, 5, true},
                        {89000, 88000, 89500, 5, true}, {90450, 90000, 0, 2, false}};
    float now = 200.0f;
    for (const Lap& l : laps) {
      snd_Commentary c;
      c.Init();
      g_Lines.clear();
      EXPECT_EQ(c.OnLapTime(View(now), l.ms, l.laps, l.best, l.fastest), l.sent ? 1 : 0) << l.ms;
      if (l.ms == 95400) {
        EXPECT_EQ(g_Lines.size(), 1u);
      }
      now += 10.0f;
    }

    // A collision 10 s after the car's previous one is not processed; 20 s after it is.
    snd_Commentary c;
    c.Init();
    EXPECT_EQ(c.Update(View(300.0f), 1), 1);
    EXPECT_EQ(c.Update(View(310.0f), 2), 0);
    EXPECT_EQ(c.collisionKind, 1);
    EXPECT_EQ(c.Update(View(320.0f), 2), 1);
    EXPECT_EQ(c.collisionKind, 2);

    // Session kind 7: the car is scored, nothing is requested.
    g_Lines.clear();
    snd_Commentary q;
    q.Init();
    snd_CommentaryView v = View(400.0f, 7);
    v.followed = 1;
    q.DetectEvents(v);
    v.now = 401.0f;
    v.wheelsOffA = 4;
    q.DetectEvents(v);
    EXPECT_GT(q.interest, 10.0f);
    EXPECT_EQ(snd_Commentary::Request(v, {5}), 0);
    EXPECT_TRUE(g_Lines.empty());
    snd_Commentary::SetDebugSink(nullptr);
  });
}
