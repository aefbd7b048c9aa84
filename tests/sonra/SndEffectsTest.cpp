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
