/*
 * Checks small sound helpers against fixed answers: disc paths, integer square roots and a
 * fixed-point inverse rotation, the stream-claim slot's tokens, the PCM block converters and the
 * drive's error texts. The claim test shares the module's slot state, so it resets that state
 * before and after its run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sonra/SndCd.h"
#include "sonra/SndFile.h"
#include "sonra/SndMath.h"
#include "sonra/SndPcm.h"
#include "sonra/SndStreamClaim.h"

TEST(SoundUtilities, PathsAreUpperCasedDevicePaths) {
  char path[64];
  ASSERT_TRUE(SndFile_MakePath(path, sizeof path, "sound/Fend/sounda0.vag"));
  EXPECT_STREQ(path, "cdrom0:\\SOUND\\FEND\\SOUNDA0.VAG;1");
  ASSERT_TRUE(SndFile_MakePath(path, sizeof path, "stream\\music\\frontend.pcm"));
  EXPECT_STREQ(path, "cdrom0:\\STREAM\\MUSIC\\FRONTEND.PCM;1");
  // The full result is 32 characters plus its terminator, so a 20-byte buffer makes the call
  // report failure.
  EXPECT_FALSE(SndFile_MakePath(path, 20, "sound/Fend/sounda0.vag"));
}

TEST(SoundUtilities, IntegerSquareRoots) {
  // Roots round down: 420² is 176400, so 176399 gives 419. The last case needs more than 32 bits.
  const std::int64_t cases[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {99, 9}, {100, 10},
                                   {176400, 420}, {176399, 419}, {4000000000000LL, 2000000}};
  for (const auto& c : cases) EXPECT_EQ(SndMath_Sqrt(c[0]), c[1]) << c[0];
  const std::int32_t m[12] = {0, 0, 4096, 0, 0, 4096, 0, 0, -4096, 0, 0, 0};  // rows
  const std::int32_t v[3] = {1, 2, 3};
  std::int32_t out[3];
  // Each row takes four entries, and 4096 stands for 1. The result is the transpose times v, so
  // out[0] = (-4096·3)/4096 = -3.
  SndMath_RotateInv(m, v, out);  // columns: (0, 0, -4096), (0, 4096, 0), (4096, 0, 0)
  EXPECT_EQ(out[0], -3);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(out[2], 1);
  EXPECT_EQ(SndMath_Cross2(2, 3, 4, 5), 23);
}

TEST(SoundUtilities, TheClaimSlotHandsOutTokens) {
  SndStreamClaim_ResetData();
  // The callbacks are lambdas without captures so that they convert to plain function pointers.
  // They reach the counters only because these are static.
  static int losses = 0;
  static int pendings = 0;
  losses = pendings = 0;
  EXPECT_TRUE(SndStreamClaim_IsFree());
  EXPECT_EQ(SndStreamClaim_SetPending([] { ++pendings; }), 0);
  const int first = SndStreamClaim_Claim([] { ++losses; });
  // Setting a pending claim on a free slot is refused with 0. The first real claim then gets token
  // 2.
  EXPECT_EQ(first, 2);
  EXPECT_EQ(SndStreamClaim_Claim(nullptr), 0);
  EXPECT_FALSE(SndStreamClaim_IsFree());
  EXPECT_EQ(SndStreamClaim_SetPending([] { ++pendings; }), 1);
  // A forced claim with no callback: the owner loses the stream and the slot locks.
  const int timer = SndStreamClaim_Force(nullptr);
  EXPECT_EQ(timer, 3);
  EXPECT_EQ(losses, 1);
  EXPECT_EQ(SndStreamClaim_Force([] {}), 0);
  // The displaced token no longer owns the slot, so its release is refused.
  EXPECT_EQ(SndStreamClaim_Release(first), 0);
  EXPECT_EQ(SndStreamClaim_Release(timer), 1);
  EXPECT_EQ(pendings, 1);
  EXPECT_EQ(SndStreamClaim_Release(timer), 1);
  EXPECT_EQ(pendings, 1);  // the pending claim runs once
  // After the releases the slot is open again, and tokens keep counting past 3.
  EXPECT_EQ(SndStreamClaim_Force([] {}), 4);
  SndStreamClaim_ResetData();
}

TEST(SoundUtilities, ConvertersMakeTheCoreLayout) {
  std::vector<std::int16_t> mono(512);
  for (int i = 0; i < 512; ++i) mono[i] = static_cast<std::int16_t>(i * 3 - 700);
  std::vector<std::int16_t> dual(1024);
  // Each block turns 256 mono samples into 512: the same 256 twice. For example, dual[512+10] is
  // mono[266].
  SndPcm_MonoToDual(mono.data(), dual.data(), 2);
  for (int b = 0; b < 2; ++b)
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(dual[512 * b + i], mono[256 * b + i]);
      EXPECT_EQ(dual[512 * b + 256 + i], mono[256 * b + i]);
    }
  std::vector<std::int16_t> stereo(1024);
  for (int i = 0; i < 512; ++i) {
    stereo[2 * i] = static_cast<std::int16_t>(i);
    stereo[2 * i + 1] = static_cast<std::int16_t>(-i);
  }
  std::vector<std::int16_t> split(1024);
  // Interleaved pairs become, per block, 256 left samples followed by 256 right samples.
  SndPcm_SplitStereo(stereo.data(), split.data(), 2);
  for (int b = 0; b < 2; ++b)
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(split[512 * b + i], 256 * b + i);
      EXPECT_EQ(split[512 * b + 256 + i], -(256 * b + i));
    }
}

TEST(SoundUtilities, DriveErrorTexts) {
  EXPECT_STREQ(SndCd_ErrorText(0), "No error whatsoever !!\n");
  EXPECT_STREQ(SndCd_ErrorText(49), "Error: Cover opened during playback !!\n");
  // A code with no text gives a null pointer, not an empty string.
  EXPECT_EQ(SndCd_ErrorText(2), nullptr);
}
