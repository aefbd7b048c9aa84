// The commentary's speech queue and states and its event handlers, on a table whose
// event e speaks phrase e (every phrase silent, so the CD stream completes each list at
// once and no machine is needed).
#include "sonra/commentary/SndCommentary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sonra/SndCmd.h"
#include "sonra/SndRaceState.h"
#include "sonra/SndWeather.h"
#include "sonra/commentary/SndCommentaryEvents.h"
#include "sonra/commentary/SndSpeechQueue.h"
#include "sonra/engine/SndEngine.h"
#include "tools/commentary/EventTabWriter.h"

namespace {

class SndCommentaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SndCmd_ResetData();
    SndRaceState_Init(SndRace_Get());
    commentary::TreeBuilder b;
    for (int e = 0; e < snd::kSndSpeechEventCount; ++e) b.SetRoot(e, b.Phrase(e));
    image_ = b.Write();
    idx_ = commentary::IndexFile(std::vector<std::pair<std::uint32_t, std::uint32_t>>(snd::kSndSpeechEventCount, {0, 0}));
    for (int i = 0; i < snd::kSndSpeechEventCount; ++i) phrases_.push_back(SndPhraseIndex_Entry(idx_.data(), i, 0));
    table_.image = image_.data();
    table_.imageSize = static_cast<int>(image_.size());
    table_.phrases = phrases_.data();
    table_.phraseCount = snd::kSndSpeechEventCount;
    table_.rootCount = SndEventTable_Check(image_.data(), table_.imageSize, table_.phraseCount, table_.roots);
    ASSERT_EQ(table_.rootCount, snd::kSndSpeechEventCount);
    Language(0);
    SndClock_Set(100);
    for (int c = 0; c < 6; ++c) {
      SndCmd_ClaimCar(c);
      Race().cars[c].position = c;
      Race().cars[c].gridPosition = c;
    }
    Race().followed[0] = 0;
    Race().setup.laps = 60;
    SndSpeech_ClaimStream();
  }
  void TearDown() override {
    SndCmd_ResetData();
    SndNoise_Set(0);
  }
  void Language(int language) {
    SndCommentary_UseTable(&table_, language);
    SndCommentary_SetCommentarySwitch(1);
    SndCommentary_SetRadioSwitch(1);
  }
  static SndRaceState& Race() { return *SndRace_Get(); }
  static std::vector<int> Queued() {
    std::vector<int> events;
    for (int i = 0; i < SndSpeechQueue_Count(); ++i) events.push_back(SndSpeechQueue_At(i)->event);
    return events;
  }
  static std::vector<int> Spoken() {
    std::vector<int> events;
    for (int i = 0; i < SndCommentary_SpokenCount(); ++i) events.push_back(SndCommentary_Spoken(i)->event);
    return events;
  }
  static void Push(int kind, int priority, int event, int subject, int a = 0, int group = 0) {
    SndSpeechRequest r = SndSpeech_Make(kind, priority, event, subject, 0);
    r.a = a;
    r.group = group;
    ASSERT_EQ(SndSpeechQueue_Push(r), 1);
  }

  commentary::Bytes image_, idx_;
  std::vector<SndPhrase> phrases_;
  SndEventTable table_{};
};

// The selection's own examples: the subject's bias decides between equal priorities; a
// sequence plays in order even when a more urgent request arrives; a kind-6 request
// expires unspoken; a kind-10 request waits for its delay; a request outside the
// category mask or refused by its validation is not spoken.
TEST_F(SndCommentaryTest, SelectionByKindPriorityBiasAndAge) {
  SndSpeechQueue_SetBias(3, 1);
  Push(4, 50, 30, 2);  // 50 + 4
  Push(4, 50, 31, 3);  // 50 + 1
  EXPECT_EQ(SndSpeechQueue_Select(), 31);
  EXPECT_EQ(SndCommentary_Variable(0), 3);
  EXPECT_EQ(SndCommentary_Variable(3), 1);
  EXPECT_EQ(Queued(), std::vector<int>{30});
  SndSpeechQueue_Clear();

  const int group = SndSpeechQueue_NewGroup();
  EXPECT_EQ(group, 2);
  Push(2, 50, 10, -1, 2, group);
  Push(3, 50, 27, 4, 1, group);
  Push(3, 50, 28, 5, 0, group);
  EXPECT_EQ(SndSpeechQueue_Select(), 10);
  Push(0, 1, 99, 1);
  EXPECT_EQ(SndSpeechQueue_Select(), 27);
  EXPECT_EQ(SndSpeechQueue_Select(), 28);
  EXPECT_EQ(SndSpeechQueue_InSequence(), 0);
  EXPECT_EQ(SndSpeechQueue_Select(), 99);

  SndClock_Set(200);
  Push(6, 50, 40, 1, 5);
  Push(10, 50, 41, 1, 10);
  SndClock_Set(206);
  EXPECT_EQ(SndSpeechQueue_Select(), -1) << "kind 6 too old, kind 10 too young";
  EXPECT_EQ(Queued(), std::vector<int>{41});
  SndClock_Set(209);
  EXPECT_EQ(SndSpeechQueue_Select(), -1);
  SndClock_Set(211);
  EXPECT_EQ(SndSpeechQueue_Select(), 41);

  SndSpeechQueue_SetCategories(0x10);
  SndSpeechRequest r = SndSpeech_Make(4, 1, 42, 1, 0);
  r.categories = 0x8;
  SndSpeechQueue_Push(r);
  EXPECT_EQ(SndSpeechQueue_Select(), -1);
  EXPECT_EQ(Queued(), std::vector<int>{42}) << "kept for a later mask";
  SndSpeechQueue_Clear();
  SndSpeechQueue_SetCategories(0xFFFFFFFFu);
  r.validate = [](const SndSpeechRequest*) { return 0; };
  SndSpeechQueue_Push(r);
  EXPECT_EQ(SndSpeechQueue_Select(), -1);
  EXPECT_TRUE(Queued().empty());

  // A sequence whose next part never comes ends instead of holding the queue.
  Push(2, 50, 10, -1, 2, SndSpeechQueue_NewGroup());
  EXPECT_EQ(SndSpeechQueue_Select(), 10);
  Push(4, 50, 43, 1);
  EXPECT_EQ(SndSpeechQueue_Select(), -1);
  EXPECT_EQ(SndSpeechQueue_Select(), 43);
}

// The scheduler: a phrase that ends at t lets the next one be chosen only after t + 2;
// language 1 never speaks a commentary event about car 15 but plays a radio event about
// it; after a restart the first five frames clear the queue.
TEST_F(SndCommentaryTest, PacingLanguageRulesAndTheRestartsSilentFrames) {
  SndCommentary_SetState(5);
  Push(0, 1, 30, 1);
  Push(0, 1, 31, 1);
  SndClock_Set(110);
  SndCommentary_Speak();
  EXPECT_EQ(Spoken(), std::vector<int>{30});
  SndClock_Set(112);
  SndCommentary_Speak();
  EXPECT_EQ(Spoken(), std::vector<int>{30});
  SndClock_Set(113);
  SndCommentary_Speak();
  EXPECT_EQ(Spoken(), (std::vector<int>{30, 31}));

  Language(1);
  SndCommentary_SetState(5);
  EXPECT_EQ(SndCommentary_PlayEvent(30, 15, 0), 0);
  EXPECT_EQ(SndCommentary_PlayEvent(30, 14, 0), 0);
  EXPECT_EQ(SndCommentary_PlayEvent(30, 13, 0), 1);
  EXPECT_EQ(SndCommentary_PlayEvent(200, 15, 0), 1);
  SndCommentary_SetRadioSwitch(0);
  EXPECT_EQ(SndCommentary_PlayEvent(200, 15, 0), 0);
  EXPECT_EQ(SndCommentary_PlayEvent(200, 15, 1), 1) << "forced";

  SndCommentary_ResetForRestart();
  SndClock_Set(300);
  for (int frame = 0; frame < 5; ++frame) {
    Push(0, 1, 50 + frame, 1);
    SndCommentary_Speak();
    EXPECT_TRUE(Queued().empty()) << frame;
  }
  Push(0, 1, 60, 1);
  SndCommentary_Speak();
  EXPECT_EQ(Spoken().back(), 60);
}

// Handlers with the race table: pit stops, planned stops, contacts, the countdown and
// the rules flags.
TEST_F(SndCommentaryTest, RaceHandlersChooseTheirEvents) {
  SndCommentary_SetState(5);
  SndCommentary_ComputeRelevantCars();
  // An 18 s stop: 122 for another car, 200 for the followed one.
  for (int car : {2, 0}) {
    SndSpeechQueue_Clear();
    Race().cars[car].pitState = 1;
    SndClock_Set(400);
    SndCommentary_Event(9, car, 0);
    SndCarRecord_PitStopStart(&Race().cars[car]);
    SndClock_Set(418);
    SndCommentary_Event(10, car, 18);
    const std::vector<int> q = Queued();
    ASSERT_FALSE(q.empty()) << car;
    EXPECT_EQ(q.back(), car == 0 ? 200 : 122) << car;
  }

  // Planned stops after laps 20 and 40: lap 19 gives 211, lap 17 gives 209.
  const std::int32_t info[5] = {2, 20, 40, 0, 0};
  SndCarRecord& f = Race().cars[0];
  SndCarRecord_SetInfo(&f, info);
  f.pitState = 0;
  for (auto [lap, event] : {std::pair{19, 211}, std::pair{17, 209}}) {
    SndSpeechQueue_Clear();
    f.laps = lap;
    SndCommentary_Event(7, 0, 90000);
    EXPECT_EQ(Queued(), std::vector<int>{event}) << lap;
  }

  // Two contacts of the followed car alone, 5 s apart: the second is event 12.
  SndSpeechQueue_Clear();
  f.contact = snd_ContactReport{0, 2, 0, 10, 0, {}};
  SndClock_Set(500);
  SndCommentary_Event(14, 0, 0);
  SndClock_Set(505);
  SndCommentary_Event(14, 0, 0);
  EXPECT_EQ(Queued(), (std::vector<int>{64, 12}));

  // Rules: type 2 raises the flag, type 9 clears every flag, so the check says nothing.
  SndSpeechQueue_Clear();
  Race().setup.warningsOn = 1;
  f.speed = 40;
  f.position = 3;  // no position remark
  SndCommentary_Event(13, 0, 2);
  SndClock_Set(520);
  SndCommentary_RaceChecks(0, 0);
  EXPECT_EQ(Queued(), std::vector<int>{68});
  SndSpeechQueue_Clear();
  SndCommentary_Event(13, 0, 4, 1);
  SndCommentary_Event(13, 0, 9);
  SndClock_Set(560);
  SndCommentary_RaceChecks(0, 0);
  EXPECT_TRUE(Queued().empty());
}

// The qualifying countdown: 905 s remaining with the noise's low bits 0 gives event 40
// once; with them set the window is only marked.
TEST_F(SndCommentaryTest, TheCountdownSpeaksOncePerWindow) {
  for (std::uint32_t noise : {0u, 1u}) {
    SndCommentary_Reset();
    SndCommentary_SetState(1);
    Race().sessionTimerStart = 0;
    Race().sessionTimerLength = 3600;
    SndClock_Set(3600 - 905);
    SndNoise_Set(noise);
    SndCommentary_Countdown();
    SndCommentary_Countdown();
    EXPECT_EQ(Queued(), noise == 0 ? std::vector<int>{40} : std::vector<int>{}) << noise;
    SndNoise_Set(0);
    SndCommentary_Countdown();
    EXPECT_EQ(Queued().size(), noise == 0 ? 1u : 0u) << "the window is marked";
  }
}

// The track turning dry again: 159 after a rain that followed level 0, else 158 for a
// damp level (with the radio's 222 for a car still on wet tyres), else 161.
TEST_F(SndCommentaryTest, TheTrackTurningDryNamesWhereTheRainCameFrom) {
  struct Case {
    std::vector<int> levels;
    bool wetSetting;
    std::vector<int> last;  // what the last change queues
  };
  const Case cases[] = {
      {{0, 3, 1}, false, {159}},
      {{0, 1, 4, 2}, true, {159}},
      {{1, 3, 2}, false, {158}},
      {{1, 3, 2}, true, {158, 222}},
      {{2, 4, 1}, false, {161}},
      {{2, 5, 0}, false, {161}},
      {{0, 3}, false, {156, 221}},
  };
  for (const Case& c : cases) {
    SndCommentary_Reset();
    SndWeather_Reset();
    SndCarRecord_SetParam(&Race().cars[0], c.wetSetting ? 2 : 0);  // 2: wets
    std::string seen;
    for (int level : c.levels) {
      seen += std::to_string(level) + " ";
      SndSpeechQueue_Clear();
      SndWeather_SetLevel(level);
      SndCommentary_TrackCondition();
    }
    EXPECT_EQ(Queued(), c.last) << seen;
  }
}

}  // namespace
