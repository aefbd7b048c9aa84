#include "sonra/engine/SndEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sonra/SndStream.h"
#include "sonra/snd_SoundFiles.h"

namespace {

class SndEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SndEngine_ResetData();
    SndStream_ResetData();
    SndEngine_UseRecord(0);
  }
  void TearDown() override { SndEngine_ResetData(); }
  static const SndEngineLayer& Layer(int i) { return *SndEngine_Layer(i); }
};

// A recorded loop: a saw of the given period in samples.
std::vector<std::int16_t> Saw(int samples, int period) {
  std::vector<std::int16_t> v(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i) v[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((i % period) * 20000 / period - 10000);
  return v;
}

std::uint32_t Fnv(const std::int16_t* data, int count) {
  std::uint32_t h = 2166136261u;
  for (int i = 0; i < count; ++i) {
    h = (h ^ static_cast<std::uint16_t>(data[i])) * 16777619u;
  }
  return h;
}

}  // namespace

// The record's curves: linear between knots; the loudness of record 0 around 10000 rpm.
TEST_F(SndEngineTest, CurvesOfTheFirstRecord) {
  const SndEngineRecord& r = SndEngineParamTable.records[0];
  EXPECT_EQ(r.limiter, 21019);
  EXPECT_EQ(r.lowRpm, 9110);
  EXPECT_EQ(r.highRpm, 17500);
  EXPECT_EQ(SndEngineParamTable.records[6].limiter, 28500);
  for (int set = 0; set < 12; ++set) EXPECT_EQ(SndEngineParamTable.records[set].sampleSet, set);
  EXPECT_EQ(SndEngine_CurveValue(r, kSndCurveLowLoudness, 8000), 4096);
  EXPECT_EQ(SndEngine_CurveValue(r, kSndCurveLowLoudness, 12000), 0);
  EXPECT_EQ(SndEngine_CurveValue(r, kSndCurveHighLoudness, 10000), 2048);
  EXPECT_EQ(SndEngine_CurveValue(r, kSndCurvePitch, 12345), 12345);
  EXPECT_EQ(SndEngine_CurveValue(r, kSndCurveGain, 0), 90);
  const int low = SndEngine_CurveValue(r, kSndCurveLowLoudness, 10000);
  EXPECT_GT(low, 2048);
  EXPECT_LT(low, 2150);
}

// The smoothed speed moves 400 an update toward the target while the loudness curves
// follow the target at once; speeds are held to 1-20000.
TEST_F(SndEngineTest, SmoothingAndSpeedLimits) {
  for (int i = 0; i < 20; ++i) SndEngine_SetRpm(0, 3000, 1024);
  EXPECT_EQ(Layer(0).smoothed, 3000);
  std::vector<int> seen;
  for (int i = 0; i < 16; ++i) {
    SndEngine_SetRpm(0, 9000, 1024);
    seen.push_back(Layer(0).smoothed);
    EXPECT_EQ(Layer(0).loudness, SndEngine_CurveValue(SndEngineParamTable.records[0], kSndCurveLowLoudness, 9000));
  }
  const std::vector<int> expected = {3400, 3800, 4200, 4600, 5000, 5400, 5800, 6200,
                                     6600, 7000, 7400, 7800, 8200, 8600, 9000, 9000};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(Layer(1).smoothed, 9000);
  for (int i = 0; i < 40; ++i) SndEngine_SetRpm(0, 25000, 1024);
  EXPECT_EQ(Layer(0).smoothed, 20000);
  EXPECT_EQ(Layer(1).loudness, 4096);
  for (int i = 0; i < 60; ++i) SndEngine_SetRpm(0, 0, 1024);
  EXPECT_EQ(Layer(0).smoothed, 1);
  EXPECT_EQ(Layer(0).loudness, 4096) << "rpm 0 reads as 1";
  EXPECT_EQ(Layer(0).step, 100) << "a step below 100 is raised to 100";
  EXPECT_EQ(Layer(1).step, 100);
}

// At the low loop's reference speed with pitch 1024 the low layer steps one source
// sample per output sample; the pitch factor scales the steps.
TEST_F(SndEngineTest, StepsAtTheReferenceSpeed) {
  for (int i = 0; i < 30; ++i) SndEngine_SetRpm(0, 9110, 1024);
  EXPECT_EQ(Layer(0).step, 4096);
  EXPECT_EQ(Layer(1).step, 9110 * 4096 / 17500);
  SndEngine_SetRpm(0, 9110, 2048);
  EXPECT_EQ(Layer(0).step, 8192);
  EXPECT_GE(Layer(0).clip, 256);
  EXPECT_LE(Layer(0).clip, 0x7FFF);
  EXPECT_EQ(Layer(0).gain, Layer(1).gain);
}

// The mix is integer arithmetic: the same loops and speeds give the same blocks (pinned
// here), an identity step copies the loop scaled by gain and loudness, and a layer
// without samples is silence, not a stalled loop.
TEST_F(SndEngineTest, BlocksAreGoldenAndEmptyLoopsAreSilent) {
  const std::vector<std::int16_t> low = Saw(4801, 97);
  const std::vector<std::int16_t> high = Saw(2999, 41);
  SndEngine_SetLoop(0, low.data(), static_cast<int>(low.size()));
  SndEngine_SetLoop(1, high.data(), static_cast<int>(high.size()));
  for (int i = 0; i < 30; ++i) SndEngine_SetRpm(0, 9110, 1024);
  std::int16_t block[kSndEngineBlockSamples];
  SndEngine_SetLoop(1, nullptr, 0);  // a layer without samples leaves the block as layer 0 wrote it
  SndEngine_MixBlock(block);
  // Identity step: sample k is the loop's sample k through gain (and the limiter above
  // the clip level) and the loudness.
  const SndEngineLayer& l0 = Layer(0);
  for (int k = 0; k < 50; ++k) {
    int f = l0.gain * low[static_cast<std::size_t>(k)] / 100;
    if (f > l0.clip) f = (l0.limiter + f) / 2;
    if (f < -l0.clip) f = (f - l0.limiter) / 2;
    ASSERT_EQ(block[k], f * l0.loudness / 4096) << k;
  }
  SndEngine_SetLoop(1, high.data(), static_cast<int>(high.size()));
  std::vector<std::int16_t> all;
  const int rpms[] = {9110, 10000, 11000, 12500, 15000, 15000, 8000, 3000};
  for (int rpm : rpms) {
    SndEngine_SetRpm(0, rpm, 1024 + rpm / 100);
    SndEngine_MixBlock(block);
    all.insert(all.end(), block, block + kSndEngineBlockSamples);
  }
  EXPECT_EQ(Fnv(all.data(), static_cast<int>(all.size())), 354512203u) << "golden of eight blocks";
  EXPECT_NE(SndNoise_Get(), 0u);

  SndEngine_SetLoop(0, nullptr, 0);
  SndEngine_SetLoop(1, high.data(), 0);
  SndEngine_MixBlock(block);
  for (std::int16_t s : block) ASSERT_EQ(s, 0);
}

// Split screen: both players on the shared set, each player's engine speed smoothed on
// its own layer with its own pitch and its volume as loudness; player 1's values wait
// for player 0's. A player slows (the clip level drops) only when its smoothed speed
// falls by more than the set's split drop (300 rpm); the slow-clip curve is 0 in the
// table, so a copy of the record halves the clip level to show the rule.
TEST_F(SndEngineTest, SplitScreenPlayersAndTheirSlowing) {
  SndEngineRecord record = SndEngineParamTable.records[snd::kSndEngineSetCount - 1];
  for (std::uint16_t& v : record.values[kSndCurveSlowClip]) v = 2048;
  SndEngine_UseSplitRecord(&record);
  EXPECT_EQ(SndEngine_SelectSet(3), 1) << "no set switch in split screen";
  EXPECT_EQ(SndEngine_CurrentSet(), snd::kSndEngineSetCount - 1);
  SndEngine_SetVolume(0, 0x3FFF, 0x3FFF);
  SndEngine_SetVolume(1, 0x2000, 0);
  SndEngine_SetRpm(1, 5000, 2048);
  EXPECT_EQ(Layer(1).smoothed, 0) << "player 1 waits for player 0";
  for (int i = 0; i < 30; ++i) {
    SndEngine_SetRpm(1, 5000, 2048);
    SndEngine_SetRpm(0, 9000, 1024);
  }
  EXPECT_EQ(Layer(0).smoothed, 9000);
  EXPECT_EQ(Layer(1).smoothed, 5000);
  EXPECT_EQ(Layer(0).loudness, 4096);
  EXPECT_EQ(Layer(1).loudness, 1024);
  EXPECT_EQ(Layer(0).step, 9000 * 4096 / record.lowRpm);
  EXPECT_EQ(Layer(1).step, 5000 * 4096 / record.lowRpm * 2) << "both layers on the one loop";

  struct Case {
    int drop;
    bool slows;
  };
  for (const Case c : {Case{200, false}, Case{300, false}, Case{301, true}, Case{400, true}}) {
    for (int i = 0; i < 30; ++i) SndEngine_SetRpm(0, 9000, 1024);
    SndEngine_SetRpm(0, 9000 - c.drop, 1024);
    ASSERT_EQ(Layer(0).smoothed, 9000 - c.drop);
    const int clip = Layer(0).clip;
    SndEngine_SetRpm(0, 9000 - c.drop, 1024);  // held: not slowing
    const int held = Layer(0).clip;
    EXPECT_EQ(clip, c.slows ? held / 2 : held) << c.drop;
    EXPECT_EQ(Layer(1).smoothed, 5000) << "player 1 is not slowed by player 0";
  }
  SndEngine_SetVolume(0, 0, 0);
  SndEngine_SetRpm(0, 9000, 1024);
  EXPECT_EQ(Layer(0).loudness, 0);
  EXPECT_EQ(Layer(1).loudness, 1024);
}
