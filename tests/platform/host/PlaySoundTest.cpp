// --play-sound: a bank of the disc lands in the WAV file whole after the program's
// entry has returned, even when the program reset the sound library on its way; the
// boot refuses a file the disc lacks or that is no sound file.
#include "platform/host/Host.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/libsd/libsd.h"
#include "platform/machine/Machine.h"
#include "tests/support/DiscImage.h"
#include "tools/iso/IsoTree.h"
#include "tools/sound/AdpcmEncoder.h"
#include "tools/sound/VagWriter.h"

namespace {

std::string Temp(const char* name) { return ::testing::TempDir() + name + std::to_string(getpid()); }

std::vector<std::int16_t> WavLeft(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> left;
  for (std::size_t at = 44; at + 4 <= bytes.size(); at += 4)
    left.push_back(static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8));
  return left;
}

TEST(PlaySound, ABankOfTheDiscPlaysWholeIntoTheWav) {
  // Half a second of 500 Hz at 24 kHz, a one-shot.
  std::vector<std::int16_t> pcm(12000);
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * M_PI * 500 * i / 24000.0)));
  iso::Tree disc;
  disc.AddFile("sound/test/tone.vag", sound::VagFileBytes(sound::EncodeAdpcm(pcm), 24000, "tone"));
  disc.AddFile("sound/test/other.bin", std::vector<std::uint8_t>(200, 7));
  const std::string image = Temp("playsound.iso"), wav = Temp("playsound.wav");
  testsupport::WriteDiscWithModules(&disc, image);

  host::MachineOptions options;
  options.disc = image;
  options.soundOut = wav;
  options.playSound = "sound/test/tone.vag";
  std::vector<std::int16_t> runs[2];
  for (auto& left : runs) {
    const auto r = host::RunMachine(options, [] {
      host::LaunchThread(host::Cpu::Iop, [](void*) { sceSdInit(SD_INIT_COLD); }, nullptr, 50);
      host::ConsumeTime(50'000'000);
      return 0;
    });
    ASSERT_EQ(r.status, 0) << r.text;
    left = WavLeft(wav);
  }
  EXPECT_EQ(runs[0], runs[1]);  // the same bytes every run
  const auto& left = runs[0];
  // Where it sounds: half a second (at the chip's 48 kHz), then silence to the end.
  std::size_t first = 0, last = 0;
  for (std::size_t i = 0; i < left.size(); ++i)
    if (std::abs(left[i]) > 200) {
      if (!first) first = i;
      last = i;
    }
  EXPECT_GT(first, 48000 * 50 / 1000u);  // after the program's 50 ms
  EXPECT_NEAR(static_cast<double>(last - first), 24000, 200);
  EXPECT_GT(left.size(), last + 100);
  int peak = 0;
  for (std::int16_t v : left) peak = std::max(peak, std::abs(int{v}));
  EXPECT_NEAR(peak, 12000, 1500);

  const struct {
    const char* path;
    const char* says;
  } refused[] = {
      {"sound/test/missing.vag", "is not on the disc"},
      {"sound/test/other.bin", "is not a sound file"},
  };
  for (const auto& c : refused) {
    options.playSound = c.path;
    const auto r = host::RunMachine(options, [] { return 0; });
    EXPECT_EQ(r.status, host::kExitBadOptions) << c.path;
    EXPECT_NE(r.text.find(c.says), std::string::npos) << r.text;
    EXPECT_NE(r.text.find(c.path), std::string::npos) << r.text;
  }
  std::remove(image.c_str());
  std::remove(wav.c_str());
}

}  // namespace
