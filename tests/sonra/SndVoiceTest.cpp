#include "sonra/SndVoice.h"

#include <gtest/gtest.h>

#include "platform/libsd/libsd.h"
#include "sonra/Snd3D.h"
#include "sonra/SndBank.h"
#include "sonra/SndSpu.h"
#include "sonra/SndSpuMem.h"
#include "tests/sonra/SoundTestMachine.h"

namespace {

std::uint16_t Param(std::uint16_t param, std::uint16_t id) { return sceSdGetParam(static_cast<std::uint16_t>(param | id)); }

// The sound library started and the module's voice state fresh.
void StartLayer() {
  sceSdInit(SD_INIT_COLD);
  SndSpu_ResetData();
  SndVoice_ResetData();
  SndSpuMem_ResetData();
}

}  // namespace

// The three laws with their clamps: a full request at full level and factor gives
// 0x3FFF, a larger factor is held there, the swap exchanges the sides (the inversion
// follows the left input), mono averages.
TEST(SoundVoices, PanLawsAndClamps) {
  SndSpu_ResetData();
  struct Case {
    int law, factor, left, right, level, invert, wantLeft, wantRight;
  } cases[] = {
      {0, 1024, 0x3FFF, 0x3FFF, 1024, 0, 0x3FFF, 0x3FFF},
      {0, 2048, 0x3FFF, 0x2000, 1024, 0, 0x3FFF, 0x3FFF},
      {0, 512, 0x3FFF, 0x1000, 1024, 0, 0x1FFF, 0x800},
      {0, 1024, 0x2000, 0x1000, 512, 1, -0x1000, 0x800},
      {1, 1024, 0x2000, 0x1000, 1024, 0, 0x1000, 0x2000},
      {1, 1024, 0x2000, 0x1000, 1024, 1, 0x1000, -0x2000},
      {2, 1024, 0x2000, 0x1000, 1024, 1, 0x1800, 0x1800},
      {2, 4096, 0x3FFF, 0x3FFF, 1024, 0, 0x3FFF, 0x3FFF},
  };
  for (const Case& c : cases) {
    SndSpu_SelectPanLaw(c.law);
    SndSpu_SetEffectsFactor(c.factor);
    std::int16_t l = 0;
    std::int16_t r = 0;
    SndSpu_Pan(c.left, c.right, c.level, c.invert, &l, &r);
    EXPECT_EQ(l, c.wantLeft) << c.law << " " << c.factor;
    EXPECT_EQ(r, c.wantRight) << c.law << " " << c.factor;
  }
  SndSpu_SelectPanLaw(7);
  EXPECT_EQ(SndSpu_PanLaw(), 2);
  SndSpu_ResetData();
}

// Pool exhaustion, pitch, the pause table, the allocator.
TEST(SoundVoices, PoolPitchPauseAndSoundMemory) {
  RunSoundMachine([](snd_Interface*) {
    StartLayer();
    SndSample sample{0, 0, 22050, 1000, 0x6000, nullptr, 1024};
    SndVoice* first = SndVoice_Create(&sample, kSndDefaultVoiceParams);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, 0);
    EXPECT_EQ(sceSdGetAddr(SD_VA_SSA | 0), 0x6000u);
    SndVoice_SetPitch(first, 4096);
    EXPECT_EQ(Param(SD_VP_PITCH, 0), 1881);  // 4096 x 22050 / 48000
    SndVoice_SetPitch(first, 4096 * 100);
    EXPECT_EQ(Param(SD_VP_PITCH, 0), 0x3FFF);
    for (int i = 1; i < 48; ++i) ASSERT_NE(SndVoice_Create(&sample, kSndDefaultVoiceParams), nullptr);
    EXPECT_EQ(SndVoicePool_Take(0), kSndNoVoice);
    EXPECT_EQ(SndVoicePool_Take(1), kSndNoVoice);
    EXPECT_EQ(SndVoice_Create(&sample, kSndDefaultVoiceParams), nullptr);
    SndVoice_Destroy(first);
    EXPECT_TRUE(SndVoicePool_IsFree(0));
    EXPECT_EQ(SndSpu_PendingKeyOff(0), 1u);
    SndSample unloaded{0, 0, 22050, 1000, 0, nullptr, 1024};
    EXPECT_EQ(SndVoice_Create(&unloaded, kSndDefaultVoiceParams), nullptr);

    // Pausing twice and resuming once restores the first pause's pitches.
    sceSdSetParam(SD_VP_PITCH | 3, 0x1234);
    SndSpu_PauseVoices();
    EXPECT_EQ(Param(SD_VP_PITCH, 3), 0);
    sceSdSetParam(SD_VP_PITCH | 3, 0x999);
    SndSpu_PauseVoices();
    SndSpu_ResumeVoices();
    EXPECT_EQ(Param(SD_VP_PITCH, 3), 0x1234);

    EXPECT_EQ(SndSpuMem_Alloc(1), 0x5100u);
    EXPECT_EQ(SndSpuMem_Alloc(64), 0x5140u);
    const std::uint32_t left = SndSpuMem_BytesLeft();
    EXPECT_EQ(SndSpuMem_Alloc(left + 1), 0u);
    EXPECT_EQ(SndSpuMem_BytesLeft(), left);
    EXPECT_EQ(SndSpuMem_Alloc(left), 0u);  // rounded up it does not fit
    EXPECT_EQ(SndSpuMem_Alloc(left / 64 * 64), 0x5180u);
    EXPECT_EQ(0x5180u + left, 0x1BFFFFu);  // the area's last byte
  });
}

// A set whose voices all play at priority p ignores requests of p or lower and steals
// the first voice in cursor order for a higher one; a finished voice (ended, level 0)
// is taken first.
TEST(SoundVoices, VoiceSetsStealByPriority) {
  RunSoundMachine([](snd_Interface*) {
    StartLayer();
    SndVoiceSet* set = SndVoiceSet_Create(3);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(SndVoiceSet_Create(0), nullptr);
    EXPECT_EQ(SndVoiceSet_Create(49), nullptr);
    SndSample sample{0, 0, 48000, 1000, 0x6000, nullptr, 1024};
    // At reset every voice reads ended with level 0: free voices are taken in order.
    SndVoice* a = SndVoiceSet_Allocate(set, &sample, 5);
    EXPECT_EQ(a, set->voices[0]);
    EXPECT_EQ(set->cursor, 1);
    EXPECT_EQ(Param(SD_VP_PITCH, a->id), 0x1000);
    // Every voice playing: key them on with a looping sample's envelope.
    for (int i = 0; i < 3; ++i) {
      set->priorities[i] = 5;
      sceSdSetSwitch(SD_S_ENDX | SD_CORE_0, 0);
    }
    for (int i = 0; i < 3; ++i) SndSpu_KeyOn(set->voices[i]->id);
    SndSpu_CommitSwitches();
    sceSdSetSwitch(SD_S_ENDX | SD_CORE_0, 0);
    EXPECT_EQ(SndVoiceSet_Allocate(set, &sample, 5), nullptr);
    EXPECT_EQ(SndVoiceSet_Allocate(set, &sample, 4), nullptr);
    SndVoice* stolen = SndVoiceSet_Allocate(set, &sample, 6);
    EXPECT_EQ(stolen, set->voices[1]);  // the cursor stood at 1
    EXPECT_EQ(set->priorities[1], 6);
    SndVoiceSet_ReleaseAll(set);
    EXPECT_EQ(set->cursor, 0);
    EXPECT_EQ(set->priorities[1], 0xFFFF);
    SndVoiceSet_Destroy(set);
    EXPECT_EQ(SndVoicePool_CountFree(0), 24);
  });
}

// The positional tables: gains by distance and side, the Doppler factor, the cut-offs.
TEST(SoundVoices, PositionalSound) {
  Snd3DListener listener{};
  listener.w[8] = 4096;   // identity orientation
  listener.w[13] = 4096;
  listener.w[18] = 4096;
  Snd3D_SetListener(listener);
  auto at = [](int x, int z, int vx = 0, int vz = 0) {
    Snd3DSource s{};
    s.w[0] = vx;
    s.w[2] = vz;
    s.w[4] = x;
    s.w[6] = z;
    Snd3D_Compute(&s);
    return s;
  };
  Snd3DSource ahead = at(0, 15);
  EXPECT_EQ(ahead.w[14], 1);
  EXPECT_EQ(ahead.w[10], 15);
  EXPECT_EQ(ahead.w[1], 3640);  // halfway between 3760 and 3520
  EXPECT_EQ(ahead.w[2], 3640 * 2800 / 4096);
  EXPECT_EQ(ahead.w[0], 1024);  // standing still
  Snd3DSource right = at(100, 0);
  EXPECT_EQ(right.w[1], 1300);
  EXPECT_EQ(right.w[3], 1300 * 4095 / 4096);  // the near ear at (nearly) full
  EXPECT_EQ(right.w[2], 1300 * 800 / 4096);
  Snd3DSource left = at(-100, 0);
  EXPECT_EQ(left.w[2], right.w[3]);
  EXPECT_EQ(left.w[3], right.w[2]);
  EXPECT_EQ(at(1, 1).w[2], at(1, 1).w[1]);  // too close for a side
  EXPECT_EQ(at(0, 420).w[14], 0);
  EXPECT_EQ(at(0, 419).w[14], 1);
  EXPECT_EQ(at(0, 100, 0, 300).w[14], 0);
  EXPECT_EQ(at(0, 100, 0, 299).w[14], 1);
  EXPECT_LT(at(0, 100, 0, 100).w[0], 1024);  // moving away sounds lower
  // Closing in so that the rounded-down distance makes the denominator 0: held at 1 (the
  // highest pitch), still audible.
  Snd3DSource closing = at(1, 10, -40, -296);
  EXPECT_EQ(closing.w[14], 1);
  EXPECT_EQ(closing.w[0], 1024 * 300 * 10);
  // Far away in every axis: squares past 32 bits do not wrap into audible.
  Snd3DSource far = at(40000, 40000);
  EXPECT_EQ(far.w[14], 0);
  EXPECT_EQ(far.w[10], 56568);
}
