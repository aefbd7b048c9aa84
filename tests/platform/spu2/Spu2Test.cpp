// The sound processor model on its own, driven through its registers and stepped
// sample by sample: reset state, ADPCM decoding and loop flags, envelopes, pitch,
// volumes in their register formats, the core input through core 0 into core 1, and
// the once-only reports.
#include "platform/spu2/Spu2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/spu2/Spu2Adpcm.h"
#include "platform/spu2/Spu2Interp.h"
#include "platform/spu2/Spu2Registers.h"

namespace {

using namespace host::spu2;
using u16 = std::uint16_t;
using u32 = std::uint32_t;

u32 VoiceReg(int core, int voice, u32 reg) { return static_cast<u32>(core) * kCoreStride + static_cast<u32>(voice) * 0x10 + reg; }
u32 CoreReg(int core, u32 reg) { return static_cast<u32>(core) * kCoreStride + reg; }
u32 CoreVol(int core, int reg) { return kCoreVolumes + static_cast<u32>(core) * kCoreVolumeStride + static_cast<u32>(reg) * 2; }

// An ADPCM block: header byte, flags, 28 nibbles (-8..7).
std::vector<std::uint8_t> Block(int shift, int filter, std::uint8_t flags, const std::vector<int>& nibbles) {
  std::vector<std::uint8_t> b(16, 0);
  b[0] = static_cast<std::uint8_t>(shift | filter << 4);
  b[1] = flags;
  for (std::size_t i = 0; i < nibbles.size() && i < 28; ++i)
    b[2 + i / 2] |= static_cast<std::uint8_t>((nibbles[i] & 0xF) << (i & 1 ? 4 : 0));
  return b;
}

struct Chip : ::testing::Test {
  Spu2 chip;
  std::vector<std::string> reports;

  Chip() {
    chip.SetReporter([this](const char* text) { reports.emplace_back(text); });
  }

  void Put(u32 halfword, const std::vector<std::uint8_t>& bytes) {
    std::memcpy(chip.Memory() + halfword, bytes.data(), bytes.size());
  }
  void SetAddr(int core, int voice, u32 reg, u32 halfword) {
    const u32 at = CoreReg(core, kVoiceAddrs + static_cast<u32>(voice) * 0x0C + reg);
    chip.Write(at, static_cast<u16>(halfword >> 16));
    chip.Write(at + 2, static_cast<u16>(halfword));
  }
  void Switch(int core, u32 reg, u32 mask) {
    chip.Write(CoreReg(core, reg), static_cast<u16>(mask));
    chip.Write(CoreReg(core, reg + 2), static_cast<u16>(mask >> 16));
  }
  u32 ReadSwitch(int core, u32 reg) { return chip.Read(CoreReg(core, reg)) | u32{chip.Read(CoreReg(core, reg + 2))} << 16; }
  // Voice v of core 0 at start address ssa, full volume, pitch p, an envelope that
  // holds its level (fast attack, sustain level 15, no decay).
  void Voice(int v, u32 ssa, u16 pitch = 0x1000, u16 adsr1 = 0x000F, u16 adsr2 = 0x0000) {
    SetAddr(0, v, SSA, ssa);
    chip.Write(VoiceReg(0, v, PITCH), pitch);
    chip.Write(VoiceReg(0, v, ADSR1), adsr1);
    chip.Write(VoiceReg(0, v, ADSR2), adsr2);
    chip.Write(VoiceReg(0, v, VOLL), 0x3FFF);
    chip.Write(VoiceReg(0, v, VOLR), 0x3FFF);
  }
  // Core 0's voices (dry) into core 1's external input, everything at full level.
  void RouteToOutput(u32 voices) {
    Switch(0, VMIXL, voices);
    Switch(0, VMIXR, voices);
    for (int c = 0; c < 2; ++c) {
      chip.Write(CoreReg(c, ATTR), 0x8000);
      chip.Write(CoreVol(c, MVOLL), 0x3FFF);
      chip.Write(CoreVol(c, MVOLR), 0x3FFF);
    }
    chip.Write(CoreReg(0, MMIX), 0xC00);
    chip.Write(CoreReg(1, MMIX), 0x00C);
    chip.Write(CoreVol(1, AVOLL), 0x7FFF);
    chip.Write(CoreVol(1, AVOLR), 0x7FFF);
  }
  std::vector<std::int16_t> Run(u32 samples) {
    std::vector<std::int16_t> out(2 * samples);
    chip.Run(samples, out.data());
    return out;
  }
};

TEST_F(Chip, AtResetEveryVoiceReadsEndedWithLevelZero) {
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(ReadSwitch(c, ENDX), 0xFFFFFFu);
    for (int v = 0; v < kVoices; ++v) EXPECT_EQ(chip.Read(VoiceReg(c, v, ENVX)), 0) << c << " " << v;
  }
  // A silent chip makes silence.
  for (std::int16_t s : Run(1000)) ASSERT_EQ(s, 0);
}

TEST(Spu2Adpcm, DecodesEachFilterAndShiftAndClamps) {
  const struct {
    int shift, filter;
    std::vector<int> nibbles;
    int s1, s2;
    std::vector<int> expected;
  } cases[] = {
      {0, 0, {1, -8, 7}, 0, 0, {4096, -32768, 28672}},
      {12, 0, {7, -1}, 0, 0, {7, -1}},
      {13, 0, {1}, 0, 0, {8}},  // shifts 13-15 act as 9
      {12, 1, {0, 0}, 1000, 0, {938, 879}},            // (60 s1 + 32) >> 6
      {12, 2, {0}, 1000, 500, {1391}},                 // (115 s1 - 52 s2 + 32) >> 6
      {12, 3, {0}, 1000, 500, {1102}},                 // (98 s1 - 55 s2 + 32) >> 6
      {12, 4, {0}, 1000, 500, {1438}},                 // (122 s1 - 60 s2 + 32) >> 6
      {12, 7, {0}, 1000, 500, {1438}},                 // filters 5-7 act as 4
      {0, 4, {7}, 32000, 0, {32767}},                  // 28672 + 61000 clamps
      {0, 4, {-8}, -32000, 0, {-32768}},
  };
  for (const auto& c : cases) {
    const auto block = Block(c.shift, c.filter, 0, c.nibbles);
    std::int16_t out[28];
    int s1 = c.s1, s2 = c.s2;
    AdpcmDecodeBlock(block.data(), out, s1, s2);
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(out[i], c.expected[i]) << "shift " << c.shift << " filter " << c.filter << " sample " << i;
  }
}

TEST(Spu2Interp, EveryRowSumsTo0x7F80AndWeighsTheMiddleSamples) {
  for (int i = 0; i < kInterpSteps; ++i) {
    const auto& r = kInterp.row[static_cast<std::size_t>(i)];
    EXPECT_EQ(r[0] + r[1] + r[2] + r[3], kInterpSum) << i;
    for (int t = 0; t < 4; ++t) EXPECT_GE(r[static_cast<std::size_t>(t)], 0);
  }
  EXPECT_EQ(kInterp.row[0][3], 0);
  EXPECT_NEAR(kInterp.row[0][1], kInterpSum * 2 / 3, 1);
  EXPECT_NEAR(kInterp.row[0][0], kInterpSum / 6, 1);
  // Halfway the kernel is symmetric.
  EXPECT_EQ(kInterp.row[128][0], kInterp.row[128][3]);
}

// A one-shot (LOOP_END alone on its last block): the voice falls silent, reads ended
// with level 0, and returns to LSAX; a key-on clears ENDX at once.
TEST_F(Chip, AOneShotFallsSilentAndReadsEndedAndKeyOnClearsTheFlag) {
  const std::vector<int> ones(28, 1);
  Put(0x3000, Block(0, 0, kAdpcmLoopStart, ones));
  Put(0x3008, Block(0, 0, kAdpcmLoopEnd, ones));
  Voice(0, 0x3000);
  RouteToOutput(1);
  Switch(0, KON, 1);
  EXPECT_EQ(ReadSwitch(0, ENDX) & 1, 0u);
  auto out = Run(56);
  EXPECT_EQ(ReadSwitch(0, ENDX) & 1, 0u);  // the last sample is not past the block yet
  EXPECT_NE(chip.Read(VoiceReg(0, 0, ENVX)), 0);
  EXPECT_EQ(out[2 * 40], 4080);  // 4096 through the kernel's 0x7F80
  out = Run(1);
  EXPECT_EQ(ReadSwitch(0, ENDX) & 1, 1u);
  EXPECT_EQ(chip.Read(VoiceReg(0, 0, ENVX)), 0);
  EXPECT_EQ(chip.Read(CoreReg(0, kVoiceAddrs + NAX + 2)), 0x3000);  // back at LSAX
  for (std::int16_t s : Run(200)) ASSERT_EQ(s, 0);
  Switch(0, KON, 1);
  EXPECT_EQ(ReadSwitch(0, ENDX) & 1, 0u);
  out = Run(20);
  EXPECT_EQ(out[2 * 19], 4080);
}

// A loop (LOOP_START on its first block, LOOP_END | LOOP on its last) plays on from its
// start, ENDX set at the first return while the voice still sounds.
TEST_F(Chip, ALoopReturnsToItsStartAndKeepsSounding) {
  std::vector<int> ramp(28);
  for (int i = 0; i < 28; ++i) ramp[static_cast<std::size_t>(i)] = i % 16 - 8;
  Put(0x3000, Block(8, 0, 0, ramp));                           // an intro, played once
  Put(0x3008, Block(8, 0, kAdpcmLoopStart, ramp));
  Put(0x3010, Block(7, 0, kAdpcmLoopEnd | kAdpcmLoop, ramp));
  Voice(0, 0x3000);
  RouteToOutput(1);
  Switch(0, KON, 1);
  const auto out = Run(28 * 10);
  EXPECT_EQ(ReadSwitch(0, ENDX) & 1, 1u);
  EXPECT_NE(chip.Read(VoiceReg(0, 0, ENVX)), 0);
  for (int i = 28 * 3; i < 28 * 8; ++i) ASSERT_EQ(out[2 * static_cast<std::size_t>(i)], out[2 * static_cast<std::size_t>(i + 56)]) << i;
  EXPECT_NE(out[2 * 90], out[2 * 100]);
  const u32 nax = chip.Read(CoreReg(0, kVoiceAddrs + NAX + 2));
  EXPECT_TRUE(nax == 0x3008 || nax == 0x3010) << std::hex << nax;
}

// Keyed off, a looping voice releases to level 0 and keeps stepping silently; it reads
// ended once past its loop end, so a voice set may take it.
TEST_F(Chip, AReleasedVoiceReadsEndedOncePastItsLoopEnd) {
  const std::vector<int> ones(28, 1);
  for (u32 b = 0; b < 10; ++b)
    Put(0x3000 + 8 * b, Block(0, 0, b == 0 ? kAdpcmLoopStart : b == 9 ? kAdpcmLoopEnd | kAdpcmLoop : 0, ones));
  Voice(0, 0x3000);
  Switch(0, KON, 1);
  Run(30);
  Switch(0, KOFF, 1);
  Run(30);
  EXPECT_EQ(chip.Read(VoiceReg(0, 0, ENVX)), 0);
  EXPECT_EQ(ReadSwitch(0, ENDX) & 1, 0u);
  Run(28 * 10 - 60 + 1);
  EXPECT_EQ(ReadSwitch(0, ENDX) & 1, 1u);
}

TEST_F(Chip, EnvelopePhasesReachTheirLevels) {
  const struct {
    const char* what;
    u16 adsr1, adsr2;
    int keyOffAt;  // sample count at which KOFF is written, or -1
    std::vector<std::pair<int, int>> levels;  // samples since KON, ENVX
  } cases[] = {
      {"linear attack 0, exponential decay to level 7, held", 0x0007, 0x1FC0, -1,
       {{1, 14336}, {2, 28672}, {3, 32767}, {4, 16383}, {500, 16383}}},
      {"attack rate 47: +4 a sample", 0x2F0F, 0x0000, -1, {{100, 400}}},
      {"attack rate 52: +7 every 4 samples", 0x340F, 0x0000, -1, {{3, 0}, {4, 7}, {100, 175}}},
      {"exponential attack slows above 0x6000", 0xA80F, 0x0000, -1, {{1756, 24584}, {1759, 24584}, {2156, 25984}}},
      {"sustain decreasing -8 a sample stops at 0", 0x000F, 0x4B00, -1, {{1003, 24767}, {4099, 0}}},
      {"linear release shift 13: -8 every 4 samples", 0x000F, 0x000D, 10, {{10, 32767}, {410, 31967}}},
      {"exponential release halves each sample", 0x000F, 0x0020, 10, {{11, 16383}, {12, 8191}, {30, 0}}},
  };
  const std::vector<int> ones(28, 1);
  for (const auto& c : cases) {
    chip.Reset();
    Put(0x3000, Block(0, 0, kAdpcmLoopStart | kAdpcmLoopEnd | kAdpcmLoop, ones));
    Voice(0, 0x3000, 0x1000, c.adsr1, c.adsr2);
    Switch(0, KON, 1);
    int at = 0;
    for (const auto& [samples, level] : c.levels) {
      if (c.keyOffAt >= 0 && at <= c.keyOffAt && samples > c.keyOffAt) {
        Run(static_cast<u32>(c.keyOffAt - at));
        at = c.keyOffAt;
        Switch(0, KOFF, 1);
      }
      Run(static_cast<u32>(samples - at));
      at = samples;
      EXPECT_EQ(chip.Read(VoiceReg(0, 0, ENVX)), level) << c.what << " at " << samples;
    }
  }
}

// Pitch 0x1000 takes one source sample per output sample; the step stops at 0x3FFF.
TEST_F(Chip, PitchSetsTheStepUpTo0x3FFF) {
  const struct {
    u16 pitch;
    u32 endsAt;  // output samples until the 281st source sample (past ten blocks)
  } cases[] = {{0x1000, 281}, {0x0800, 562}, {0x3FFF, 71}, {0xFFFF, 71}};
  for (const auto& c : cases) {
    chip.Reset();
    for (u32 b = 0; b < 10; ++b) Put(0x3000 + 8 * b, Block(0, 0, b == 9 ? kAdpcmLoopEnd : 0, {}));
    Voice(0, 0x3000, c.pitch);
    Switch(0, KON, 1);
    Run(c.endsAt - 1);
    EXPECT_EQ(ReadSwitch(0, ENDX) & 1, 0u) << std::hex << c.pitch;
    Run(1);
    EXPECT_EQ(ReadSwitch(0, ENDX) & 1, 1u) << std::hex << c.pitch;
  }
}

// Volumes in their register formats: a voice's fixed form (half the level, signed, in
// 15 bits), full levels exactly one, a negative level inverting the phase.
TEST_F(Chip, VolumesInTheirRegisterFormats) {
  const struct {
    u16 voll, mvoll;
    int left;
  } cases[] = {
      {0x3FFF, 0x3FFF, 4080}, {0x2000, 0x3FFF, 2040}, {0x4001, 0x3FFF, -4080},
      {0x3FFF, 0x4001, -4080}, {0x3FFF, 0x1000, 1020}, {0x0000, 0x3FFF, 0},
  };
  const std::vector<int> ones(28, 1);
  for (const auto& c : cases) {
    chip.Reset();
    Put(0x3000, Block(0, 0, kAdpcmLoopStart | kAdpcmLoopEnd | kAdpcmLoop, ones));
    Voice(0, 0x3000);
    RouteToOutput(1);
    chip.Write(VoiceReg(0, 0, VOLL), c.voll);
    chip.Write(CoreVol(1, MVOLL), c.mvoll);
    Switch(0, KON, 1);
    const auto out = Run(50);
    EXPECT_EQ(out[2 * 49], c.left) << std::hex << c.voll << " " << c.mvoll;
    EXPECT_EQ(out[2 * 49 + 1], 4080);
  }
  EXPECT_TRUE(reports.empty());
}

// The core input (AutoDMA's rings) of core 0 at full BVOL, through core 0's output into
// core 1 at full AVOL: every sample arrives unchanged, left from the first 512 bytes of
// each block and right from the next 512, one half (256 samples) after it was taken.
TEST_F(Chip, CoreInputPassesThroughCore0IntoCore1Unchanged) {
  int blocks = 0;
  auto sample = [](int n, int side) { return static_cast<std::int16_t>(side ? -(n * 7 + 3) : n * 13 - 9000); };
  chip.SetAdmaSource([&](int core, std::uint8_t* block) {
    EXPECT_EQ(core, 0);
    std::int16_t* s = reinterpret_cast<std::int16_t*>(block);
    for (int i = 0; i < 256; ++i) {
      s[i] = sample(blocks * 256 + i, 0);
      s[256 + i] = sample(blocks * 256 + i, 1);
    }
    ++blocks;
    return true;
  });
  for (int c = 0; c < 2; ++c) {
    chip.Write(CoreReg(c, ATTR), 0x8000);
    chip.Write(CoreVol(c, MVOLL), 0x3FFF);
    chip.Write(CoreVol(c, MVOLR), 0x3FFF);
  }
  chip.Write(CoreReg(0, MMIX), 0x0C0);
  chip.Write(CoreVol(0, BVOLL), 0x7FFE);
  chip.Write(CoreVol(0, BVOLR), 0x7FFF);
  chip.Write(CoreReg(1, MMIX), 0x00C);
  chip.Write(CoreVol(1, AVOLL), 0x7FFF);
  chip.Write(CoreVol(1, AVOLR), 0x7FFF);
  Run(100);
  chip.Write(CoreReg(0, ADMAS), 1);  // takes the first block at once, into the half not being read
  EXPECT_EQ(blocks, 1);
  const auto out = Run(156 + 256 * 5);
  EXPECT_EQ(blocks, 6);
  for (int i = 0; i < 156; ++i) ASSERT_EQ(out[2 * static_cast<std::size_t>(i)], 0) << i;
  for (int n = 0; n < 256 * 5; ++n) {
    ASSERT_EQ(out[2 * static_cast<std::size_t>(156 + n)], sample(n, 0)) << n;
    ASSERT_EQ(out[2 * static_cast<std::size_t>(156 + n) + 1], sample(n, 1)) << n;
  }
  chip.Write(CoreReg(0, ADMAS), 0);  // stopped: the rings fall silent
  for (std::int16_t s : Run(600)) ASSERT_EQ(s, 0);
}

TEST_F(Chip, WhatIsNotModelledIsReportedOnce) {
  Switch(0, NON, 1);
  Switch(1, NON, 3);
  chip.Write(CoreReg(0, PMON), 2);
  chip.Write(VoiceReg(0, 0, VOLL), 0x8000 | 0x7F);
  chip.Write(CoreVol(1, MVOLR), 0xA000);
  chip.Write(CoreReg(0, ATTR), 0x8040);
  chip.Write(0x7F0, 1);
  chip.Write(0x7F0, 2);
  EXPECT_EQ(chip.Read(0x7F0), 0);
  ASSERT_EQ(reports.size(), 5u);
  EXPECT_NE(reports[0].find("noise"), std::string::npos);
  EXPECT_NE(reports[1].find("pitch modulation"), std::string::npos);
  EXPECT_NE(reports[2].find("sweep"), std::string::npos);
  EXPECT_NE(reports[3].find("IRQ"), std::string::npos);
  EXPECT_NE(reports[4].find("0x7f0"), std::string::npos);
}

// Transfers at TSA: the data port and DMA, TSA advancing and wrapping at 2 MB.
TEST_F(Chip, TransfersWriteAndReadAtTsaWhichAdvances) {
  chip.Write(CoreReg(1, TSA), 0xF);
  chip.Write(CoreReg(1, TSA + 2), 0xFFFE);
  const std::uint8_t data[5] = {1, 2, 3, 4, 5};
  chip.DmaWrite(1, data, 5);
  EXPECT_EQ(chip.Memory()[0xFFFFE], 0x0201);
  EXPECT_EQ(chip.Memory()[0xFFFFF], 0x0403);
  EXPECT_EQ(chip.Memory()[0], 0x0005);
  EXPECT_EQ(chip.Read(CoreReg(1, TSA + 2)), 1);
  chip.Write(CoreReg(1, DATA), 0xBEEF);
  EXPECT_EQ(chip.Memory()[1], 0xBEEF);
  chip.Write(CoreReg(1, TSA), 0xF);
  chip.Write(CoreReg(1, TSA + 2), 0xFFFF);
  std::uint8_t back[6] = {};
  chip.DmaRead(1, back, 6);
  EXPECT_EQ(back[0], 3);
  EXPECT_EQ(back[2], 5);
  EXPECT_EQ(back[4], 0xEF);
}

}  // namespace
