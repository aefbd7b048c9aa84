// Model animation over the animation clock: keyframes at, between and past the last
// frame, looping, queueing and switching, and the refusals of the set's files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ModelTestMachine.h"
#include "render/model/Animation.h"
#include "render/model/Model.h"

namespace {

// One node "n" below the set's root; animation "a" has 10 frames at 10 a second whose
// translation x is the frame number, "b" 4 frames at 20 a second (x = 100 + frame), and
// "gone" has no file.
wad::PackWriter AnimationDisc() {
  wad::PackWriter disc;
  AddText(disc, "skins\\animtest\\model.mod",
          "CHARACTER animtest\r\nGENERIC n\r\nPARENT NULL\r\nEND\r\nEND\r\n");
  AddText(disc, "skins\\animtest\\animation.def", "MODELDEFINITION animtest\r\nGENERIC\r\nEND\r\n");
  AddText(disc, "skins\\animtest\\animation.set", "a 20\r\nb 40\r\ngone 20\r\nnever 0\r\n");
  auto motion = [](int frames, float base) {
    std::vector<std::vector<rig::Key>> f;
    for (int i = 0; i < frames; ++i) f.push_back({{{base + static_cast<float>(i), 0, 0}, {1, 0, 0, 0}}});
    return f;
  };
  disc.Add("skins\\animtest\\a.bin", rig::KeyframeFileBytes(motion(10, 0.0f)));
  disc.Add("skins\\animtest\\b.bin", rig::KeyframeFileBytes(motion(4, 100.0f)));
  disc.Add("skins\\animtest\\never.bin", rig::KeyframeFileBytes(motion(4, 0.0f)));
  return disc;
}

TEST(ModelAnimation, KeyframesLoopQueueAndSwitchOverTheClock) {
  enum Action { kNone, kSwitchLoop, kQueueB, kSwitchStop, kSwitchGone };
  struct Step {
    int clock;
    Action action;
    int result;     // of the action
    float frame;    // Anim_GetFrame
    int current;    // index after it
    float x;        // the node's translation after Model_Update
  };
  const Step steps[] = {
      {1000, kSwitchLoop, 1, 0.0f, 0, 0.0f},
      {1250, kNone, 0, 2.5f, 0, 2.5f},         // between frames 2 and 3
      {1990, kNone, 0, 9.9f, 0, 9.0f},         // the last frame holds
      {3500, kNone, 0, 5.0f, 0, 5.0f},         // 2.5 runs: half of one
      // Queued: the run in progress ends, runs lasting int(count / rate) = 999 ms (the
      // rate per millisecond is 10 x 0.001 in floats, a little over 0.01).
      {3500, kQueueB, 0, 5.02f, 0, 5.02f},
      {3996, kNone, 0, 9.98f, 0, 9.0f},
      {3998, kNone, 0, 0.02f, 1, 100.02f},     // a ran out: b started at 3997, where its run ended
      {4097, kNone, 0, 2.0f, 1, 102.0f},
      {4300, kNone, 0, 0.0f, -1, 102.0f},      // b ran out, nothing queued: stopped
      {4300, kSwitchLoop, 1, 0.0f, 0, 0.0f},  // the same clock: a starts at once
      {4400, kSwitchLoop, 0, 1.0f, 0, 1.0f},   // already current
      {4400, kSwitchStop, 1, 0.0f, -1, 1.0f},
      {4400, kSwitchGone, 0, 0.0f, -1, 1.0f},  // an animation without its file plays nothing
  };
  const host::RunResult r = RunModelMachine(AnimationDisc(), [&steps] {
    ModelInfo* m = Model_Load("animtest", "animtest", 0, 1);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->anim, nullptr);
    AnimSet* set = m->anim->set;
    EXPECT_EQ(set->nodeCount, 1);
    ASSERT_EQ(set->animationCount, 4);
    EXPECT_EQ(set->animations[0]->rate, 10.0f);  // half the number given
    EXPECT_EQ(set->animations[2], nullptr);       // no file
    EXPECT_EQ(set->animations[3], nullptr);       // no positive rate
    EXPECT_STREQ(m->root->name, "NULL");          // the set's root
    ModelNode* n = Model_FindNode(m, "n");
    ASSERT_EQ(n, m->root->next);
    EXPECT_EQ(Anim_Advance(m), 1);  // nothing plays
    for (const Step& s : steps) {
      SCOPED_TRACE(s.clock);
      Anim_SetClock(s.clock);
      int result = 0;
      switch (s.action) {
        case kSwitchLoop: result = Anim_Switch(m, 0, kAnimLoop); break;
        case kQueueB: result = Anim_Play(m, 1, 0); break;
        case kSwitchStop: result = Anim_Switch(m, -1, 0); break;
        case kSwitchGone: result = Anim_Switch(m, 2, 0); break;
        case kNone: break;
      }
      EXPECT_EQ(result, s.result);
      EXPECT_NEAR(Anim_GetFrame(m->anim), s.frame, 1e-3f);
      EXPECT_EQ(m->anim->current, s.current);
      Model_Update(m);
      EXPECT_NEAR(n->local.m[3][0], s.x, 1e-4f);
    }
    // Frames at and past the count are taken at count - 0.01.
    Anim_Switch(m, 0, 0);
    Model_ApplyAnimation(m, 10.0f);
    EXPECT_FLOAT_EQ(n->local.m[3][0], 9.0f);
    Model_ApplyAnimation(m, 8.5f);
    EXPECT_FLOAT_EQ(n->local.m[3][0], 8.5f);
    Model_ApplyAnimation(m, -3.0f);
    EXPECT_FLOAT_EQ(n->local.m[3][0], 0.0f);
    // A second model shares the set; it goes with the last one.
    ModelInfo* other = Model_Load("animtest", "animtest", 0, 1);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->anim->set, set);
    EXPECT_EQ(set->useCount, 2);
    Model_Destroy(m);
    EXPECT_EQ(Anim_FirstSet(), set);
    Model_Destroy(other);
    EXPECT_EQ(Anim_FirstSet(), nullptr);
    Model_CloseDescription();
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(ModelAnimation, KeyframeFilesMustHoldTheirFrames) {
  const host::RunResult r = RunModelMachine(wad::PackWriter{}, [] {
    std::vector<std::uint8_t> good = rig::KeyframeFileBytes({{{{1, 2, 3}, {1, 0, 0, 0}}, {{4, 5, 6}, {0, 1, 0, 0}}}});
    Animation* a = Anim_ReadKeyframes(good.data(), static_cast<int>(good.size()), 2, "k");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->frameCount, 1);
    EXPECT_EQ(a->frames[0][11 + 3 + 1], 1.0f);  // node 1's quaternion x
    Anim_FreeAnimation(a);
    EXPECT_EQ(Anim_ReadKeyframes(good.data(), static_cast<int>(good.size()), 3, "k"), nullptr);  // too short
    EXPECT_EQ(Anim_ReadKeyframes(good.data(), 3, 2, "k"), nullptr);
    std::vector<std::uint8_t> none = good;
    none[0] = 0;
    EXPECT_EQ(Anim_ReadKeyframes(none.data(), static_cast<int>(none.size()), 2, "k"), nullptr);
    none[3] = 0x80;  // negative
    EXPECT_EQ(Anim_ReadKeyframes(none.data(), static_cast<int>(none.size()), 2, "k"), nullptr);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(ModelAnimation, KeyframeDeltasTakeTheShorterArc) {
  // From q to -q' (the same rotation as q' but on the far side): the delta leads to q'
  // the short way, with the first quaternion negated.
  const std::vector<std::uint8_t> bytes =
      rig::KeyframeFileBytes({{{{0, 0, 0}, {0.8f, 0.6f, 0, 0}}}, {{{0, 0, 0}, {-0.6f, -0.8f, 0, 0}}}});
  float record[11];
  std::memcpy(record, bytes.data() + 4, sizeof record);
  EXPECT_EQ(record[3], -0.8f);
  EXPECT_EQ(record[4], -0.6f);
  EXPECT_FLOAT_EQ(record[3] + record[7], -0.6f);
  EXPECT_FLOAT_EQ(record[4] + record[8], -0.8f);
}

}  // namespace
