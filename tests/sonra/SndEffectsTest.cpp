#include "sonra/SndEffects.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/machine/Machine.h"
#include "platform/libsd/libsd.h"
#include "sonra/SndCmd.h"
#include "sonra/SndSpuMem.h"
#include "tests/sonra/SoundTestMachine.h"
#include "tools/sound/DemoSounds.h"

namespace {

std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The largest sample magnitude of a 16-bit WAV's data after its 44-byte header.
int Peak(const std::vector<char>& wav) {
  int peak = 0;
  for (std::size_t at = 44; at + 1 < wav.size(); at += 2) {
    const int v = static_cast<std::int16_t>(static_cast<std::uint8_t>(wav[at]) | (wav[at + 1] << 8));
    peak = std::max(peak, std::abs(v));
  }
  return peak;
}

// A front-end effect sent by the game's interface: the module plays it on a voice of
// its effect set and it comes out of core 1 into the machine's sound file.
std::vector<char> PlayEffect(int effect) {
  iso::Tree disc;
  sound::AddDemoSounds(disc);
  const std::string wav = ::testing::TempDir() + "sonra_fe_" + std::to_string(getpid()) + ".wav";
  RunSoundMachine(
      [effect](snd_Interface* s) {
        s->Init();
        ASSERT_NE(SndBank_Game(0), nullptr);
        EXPECT_EQ(SndBank_Game(0)->spuAddress, 0x5100u);  // the first bank loaded: in-game, then front end
        ASSERT_NE(SndBank_FrontEnd(0), nullptr);
        ASSERT_NE(SndBank_Game(55), nullptr);
        ASSERT_NE(SndBank_FrontEnd(1), nullptr);
        ASSERT_NE(SndEffects_VoiceSet(), nullptr);
        EXPECT_EQ(SndEffects_VoiceSet()->count, 22);
        s->PlayFrontEndNow(effect);
        host::ConsumeTime(400'000'000);
      },
      &disc, wav);
  std::vector<char> bytes = ReadFile(wav);
  std::remove(wav.c_str());
  return bytes;
}

}  // namespace

TEST(SoundEffects, AFrontEndEffectComesOutOfTheSoundFileTheSameEveryRun) {
  const std::vector<char> first = PlayEffect(1);
  ASSERT_GT(first.size(), 44u + 4 * 48000 / 4);
  EXPECT_GT(Peak(first), 1000);
  EXPECT_EQ(PlayEffect(1), first);
}

// The front-end rules: effects 4 and 18 take no voice, 16 plays bank 17 once and 17 plays
// bank 16 on three voices; a second held effect leaves the first one playing, and the
// stop ends only the second.
TEST(SoundEffects, FrontEndRules) {
  iso::Tree disc;
  sound::AddDemoSounds(disc);
  RunSoundMachine(
      [](snd_Interface* s) {
        s->Init();
        const SndVoiceSet* set = SndEffects_VoiceSet();
        ASSERT_NE(set, nullptr);
        auto taken = [set](const SndSample* bank) {
          int n = 0;
          for (int i = 0; i < set->count; ++i) n += set->priorities[i] != 0xFFFF && set->voices[i]->sample == bank;
          return n;
        };
        s->PlayFrontEndNow(4);
        s->PlayFrontEndNow(18);
        for (int i = 0; i < set->count; ++i) EXPECT_EQ(set->priorities[i], 0xFFFF);
        s->PlayFrontEndNow(17);
        EXPECT_EQ(taken(SndBank_FrontEnd(16)), 3);
        s->PlayFrontEndNow(16);
        EXPECT_EQ(taken(SndBank_FrontEnd(17)), 1);

        s->PlayFrontEndLoop(5);
        s->SendNow();
        const SndVoice* first = nullptr;
        for (int i = 0; i < set->count; ++i)
          if (set->voices[i]->sample == SndBank_FrontEnd(5)) first = set->voices[i];
        ASSERT_NE(first, nullptr);
        host::ConsumeTime(100'000'000);
        EXPECT_GT(sceSdGetParam(SD_VP_ENVX | (first->id & 0x3F)), 0);
        s->PlayFrontEndLoop(6);
        s->SendNow();
        const SndVoice* second = nullptr;
        for (int i = 0; i < set->count; ++i)
          if (set->voices[i]->sample == SndBank_FrontEnd(6)) second = set->voices[i];
        ASSERT_NE(second, nullptr);
        ASSERT_NE(second, first);
        host::ConsumeTime(400'000'000);
        EXPECT_GT(sceSdGetParam(SD_VP_ENVX | (first->id & 0x3F)), 0) << "the first held effect plays on";
        EXPECT_GT(sceSdGetParam(SD_VP_ENVX | (second->id & 0x3F)), 0);
        s->StopFrontEnd(0);
        s->SendNow();
        host::ConsumeTime(400'000'000);
        EXPECT_EQ(sceSdGetParam(SD_VP_ENVX | (second->id & 0x3F)), 0) << "the stop ends the held effect";
        EXPECT_GT(sceSdGetParam(SD_VP_ENVX | (first->id & 0x3F)), 0) << "the first was no longer held";
      },
      &disc);
}
