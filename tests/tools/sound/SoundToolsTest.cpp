// The sound writers: the ADPCM encoder's round trip and loop flags, its samples played
// by the sound processor model (a one-shot falls silent, a loop repeats seamlessly), the
// .vag file as Debian's ffmpeg reads it, and the demo disc's sounds: every bank fits the
// module's sound memory and decodes with the flags its use needs, the music and engine
// loops meet themselves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/spu2/Spu2.h"
#include "platform/spu2/Spu2Registers.h"
#include "sonra/snd_SoundFiles.h"
#include "tools/iso/IsoTree.h"
#include "tools/sound/AdpcmEncoder.h"
#include "tools/sound/DemoSounds.h"
#include "tools/sound/VagWriter.h"

namespace {

using Pcm = std::vector<std::int16_t>;

// level is a fraction of full scale, and each sample is rounded to the nearest integer.
Pcm Sine(double hz, int rate, std::size_t n, double level) {
  Pcm s(n);
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<std::int16_t>(std::lround(level * 32767 * std::sin(2 * M_PI * hz * i / rate)));
  return s;
}

// Signal to noise in dB of b against a over a's length.
double Snr(const Pcm& a, const Pcm& b) {
  // Only a's length is summed, so b must be at least as long. An exact match returns 200 dB, which
  // clears every floor used here.
  double signal = 0, noise = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    signal += double(a[i]) * a[i];
    noise += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  }
  return noise == 0 ? 200 : 10 * std::log10(signal / noise);
}

std::vector<int> Flags(const std::vector<std::uint8_t>& blocks) {
  std::vector<int> f;
  // The second byte of each 16-byte block holds its flags, so the result has one entry per block.
  for (std::size_t b = 0; b < blocks.size(); b += sound::kBlockBytes) f.push_back(blocks[b + 1]);
  return f;
}

TEST(AdpcmEncoder, RoundTripStaysAboveAnSnrFloor) {
  Pcm noise(4000);
  std::uint32_t x = 1;
  int low = 0;
  for (auto& v : noise) {
    // A linear congruential generator. low moves an eighth of the way toward each new value, which
    // keeps the noise smooth enough to predict.
    x = x * 1664525 + 1013904223;
    low += (static_cast<int>(x >> 16) - 32768 - low) / 8;  // low-passed noise
    v = static_cast<std::int16_t>(low);
  }
  Pcm chirp(8000);
  for (std::size_t i = 0; i < chirp.size(); ++i)
    chirp[i] = static_cast<std::int16_t>(std::lround(20000 * std::sin(2 * M_PI * (100 + 0.25 * i) * i / 48000)));
  Pcm square(3000);
  // Full-scale steps between the extremes force the encoder to clamp its reconstruction.
  for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 50) % 2 ? 32767 : -32768;  // full scale: clamping
  const struct {
    const char* name;
    Pcm pcm;
    double floorDb;
  } cases[] = {
      {"a 440 Hz sine at 22050 Hz", Sine(440, 22050, 5000, 0.5), 40},
      {"a quiet 60 Hz sine", Sine(60, 22050, 5000, 0.01), 30},
      {"a chirp", chirp, 25},
      {"low-passed noise", noise, 20},
      {"a full-scale square", square, 15},
  };
  for (const auto& c : cases) {
    const auto blocks = sound::EncodeAdpcm(c.pcm);
    // 28 samples make one 16-byte block, rounded up. For 5000 samples that is (5027 / 28) = 179
    // blocks, or 2864 bytes.
    ASSERT_EQ(blocks.size(), (c.pcm.size() + 27) / 28 * 16) << c.name;
    Pcm back = sound::DecodeAdpcm(blocks);
    // The last block is padded to 28 samples, so the decoded tail is cut to the input's length.
    back.resize(c.pcm.size());
    EXPECT_GT(Snr(c.pcm, back), c.floorDb) << c.name;
  }
}

TEST(AdpcmEncoder, FlagsMarkOneShotsAndLoops) {
  const Pcm three(84, 1000);
  const struct {
    const char* name;
    Pcm pcm;
    std::size_t loopStart;
    std::vector<int> flags;
  } cases[] = {
      {"a one-shot ends on LOOP_END alone", three, sound::kNoLoop, {0, 0, 1}},
      {"a whole loop", three, 0, {4, 0, 3}},
      {"a loop after an attack", three, 28, {0, 4, 3}},
      {"a one-block loop", Pcm(10, 5), 0, {7}},
      {"an empty one-shot is one silent block", Pcm(), sound::kNoLoop, {1}},
  };
  for (const auto& c : cases) {
    const auto blocks = sound::EncodeAdpcm(c.pcm, c.loopStart);
    EXPECT_EQ(Flags(blocks), c.flags) << c.name;
    if (c.loopStart != sound::kNoLoop) {
      // loopStart / 28 * 16 is the first byte of the block holding the loop start; a start of 28
      // gives byte 16.
      EXPECT_EQ(blocks[c.loopStart / 28 * 16] >> 4, 0) << c.name << ": the loop's first block predicts nothing";
    }
  }
  // 27 is not on a 28-sample block boundary, and 84 leaves no samples to loop.
  EXPECT_THROW(sound::EncodeAdpcm(three, 27), std::invalid_argument);
  EXPECT_THROW(sound::EncodeAdpcm(three, 84), std::invalid_argument);
}

// The encoded samples on the chip: voice 0 of core 0, at pitch 0x1000, full volumes,
// through core 1 to the output.
class OnTheChip : public ::testing::Test {
 protected:
  // The transfer address is set before the DMA, so the blocks land at 0x2800, the start address
  // voice 0 is given below. KON comes last, after the pitch, envelope, volumes and mixing are in
  // place.
  void Play(const std::vector<std::uint8_t>& blocks) {
    namespace s = host::spu2;
    chip.Write(s::TSA, 0);
    chip.Write(s::TSA + 2, 0x2800);
    chip.DmaWrite(0, blocks.data(), static_cast<std::uint32_t>(blocks.size()));
    for (std::uint32_t core : {0u, 1u}) {
      const std::uint32_t base = core * s::kCoreStride;
      chip.Write(base + s::ATTR, 0x8000);
      const std::uint32_t vols = s::kCoreVolumes + core * s::kCoreVolumeStride;
      chip.Write(vols + 2 * s::MVOLL, 0x3FFF);
      chip.Write(vols + 2 * s::MVOLR, 0x3FFF);
    }
    chip.Write(s::kCoreStride + s::MMIX, 0x00C);
    chip.Write(s::kCoreVolumes + s::kCoreVolumeStride + 2 * s::AVOLL, 0x7FFF);
    chip.Write(s::kCoreVolumes + s::kCoreVolumeStride + 2 * s::AVOLR, 0x7FFF);
    chip.Write(s::MMIX, 0xC00);
    chip.Write(s::kVoiceAddrs + s::SSA, 0);
    chip.Write(s::kVoiceAddrs + s::SSA + 2, 0x2800);
    chip.Write(s::PITCH, 0x1000);
    chip.Write(s::ADSR1, 0x000F);
    chip.Write(s::VOLL, 0x3FFF);
    chip.Write(s::VOLR, 0x3FFF);
    chip.Write(s::VMIXL, 1);
    chip.Write(s::VMIXR, 1);
    chip.Write(s::KON, 1);
  }
  Pcm Left(std::uint32_t samples) {
    std::vector<std::int16_t> frames(2 * samples);
    // Run fills interleaved stereo frames, so left samples sit at even indices.
    chip.Run(samples, frames.data());
    Pcm left(samples);
    for (std::uint32_t i = 0; i < samples; ++i) left[i] = frames[2 * i];
    return left;
  }
  host::spu2::Spu2 chip;
};

TEST_F(OnTheChip, AOneShotFallsSilentAndReadsEnded) {
  const Pcm pcm = Sine(1000, 48000, 28 * 20, 0.5);
  Play(sound::EncodeAdpcm(pcm));
  const Pcm heard = Left(28 * 20 + 100);
  // Eight samples are trimmed from each edge, and the heard signal is compared one sample later
  // than the source. Both spans hold 544 samples.
  EXPECT_GT(Snr(Pcm(pcm.begin() + 8, pcm.end() - 8), Pcm(heard.begin() + 9, heard.begin() + 28 * 20 - 7)), 12);
  // Four samples past the 560 encoded, the output must be exact silence.
  for (std::size_t i = 28 * 20 + 4; i < heard.size(); ++i) ASSERT_EQ(heard[i], 0) << i;
  EXPECT_EQ(chip.Read(host::spu2::ENDX) & 1, 1);
  EXPECT_EQ(chip.Read(host::spu2::ENVX), 0);
}

TEST_F(OnTheChip, ALoopRepeatsSeamlessly) {
  constexpr std::size_t kLoop = 28 * 30;  // 840 samples: 35 cycles of 2 kHz
  Play(sound::EncodeAdpcm(Sine(2000, 48000, kLoop, 0.6), 0));
  const Pcm heard = Left(4 * kLoop);
  // From the second pass on, the output repeats exactly every 840 samples.
  for (std::size_t i = kLoop; i < 3 * kLoop; ++i) ASSERT_EQ(heard[i], heard[i + kLoop]) << i;
  // Across the return: no step larger than the tone's own.
  int largest = 0;
  for (std::size_t i = kLoop / 2; i < 2 * kLoop; ++i) largest = std::max(largest, std::abs(heard[i + 1] - heard[i]));
  int across = 0;
  // The steps around the return at sample 840 must be no larger than the largest step of the
  // steady tone measured above.
  for (std::size_t i = kLoop - 4; i < kLoop + 4; ++i) across = std::max(across, std::abs(heard[i + 1] - heard[i]));
  EXPECT_LE(across, largest);
  EXPECT_EQ(chip.Read(host::spu2::ENDX) & 1, 1);  // it passed its loop end
  EXPECT_GT(chip.Read(host::spu2::ENVX), 0);       // and sounds on
}

TEST(VagWriter, HeaderAndZeroBlockThenTheData) {
  const auto blocks = sound::EncodeAdpcm(Sine(300, 22050, 280, 0.3));
  const auto file = sound::VagFileBytes(blocks, 22050, "sounda0");
  ASSERT_EQ(file.size(), 64 + blocks.size());
  // The size field's low byte is 16 + 160 = 176, for 280 samples (10 blocks). Bytes 0x56 0x22 are
  // 22050 big-endian (0x5622).
  const std::uint8_t head[] = {'V', 'A', 'G', 'p', 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(16 + blocks.size()),
                               0, 0, 0x56, 0x22};
  EXPECT_EQ(std::memcmp(file.data(), head, sizeof head), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[0x20])), "sounda0");
  for (std::size_t i = 0x30; i < 64; ++i) EXPECT_EQ(file[i], 0) << i;
  sound::VagFile back;
  ASSERT_TRUE(sound::ReadVagFile(file, &back));
  EXPECT_EQ(back.rate, 22050u);
  EXPECT_EQ(back.adpcm, blocks);
  // Refused: data that is not whole 16-byte blocks, and a name too long for the header.
  EXPECT_THROW(sound::VagFileBytes(std::vector<std::uint8_t>(15), 22050, "x"), std::invalid_argument);
  EXPECT_THROW(sound::VagFileBytes(blocks, 22050, "a name of seventeen"), std::invalid_argument);
}

bool HaveFfmpeg() { return std::system("command -v ffmpeg > /dev/null 2>&1") == 0; }

TEST(VagWriter, FfmpegDecodesOurFilesToTheSameSignal) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh installs it)";
  const std::string dir = ::testing::TempDir() + "vag_ffmpeg_" + std::to_string(getpid());
  // Both names come from the temporary folder and the pid, so parallel runs do not collide.
  const std::string in = dir + ".vag", out = dir + ".raw";
  Pcm pcm = Sine(440, 22050, 5000, 0.4);
  const Pcm chirp = Sine(3000, 22050, 3000, 0.2);
  pcm.insert(pcm.end(), chirp.begin(), chirp.end());
  const auto blocks = sound::EncodeAdpcm(pcm);
  const auto file = sound::VagFileBytes(blocks, 22050, "test");
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  const std::string command = "ffmpeg -loglevel error -y -i " + in + " -f s16le -acodec pcm_s16le " + out;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream raw(out, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
  Pcm theirs(bytes.size() / 2);
  std::memcpy(theirs.data(), bytes.data(), theirs.size() * 2);
  std::remove(in.c_str());
  std::remove(out.c_str());
  // Theirs starts with the zero block's 28 samples of silence.
  const Pcm ours = sound::DecodeAdpcm(blocks);
  // ffmpeg's output has 28 silent samples from the zero block before the signal, so it is shifted
  // by 28 before comparing.
  ASSERT_GE(theirs.size(), 28 + pcm.size());
  for (std::size_t i = 0; i < 28; ++i) EXPECT_EQ(theirs[i], 0) << i;
  const Pcm shifted(theirs.begin() + 28, theirs.begin() + 28 + static_cast<std::ptrdiff_t>(pcm.size()));
  int worst = 0;
  for (std::size_t i = 0; i < pcm.size(); ++i) worst = std::max(worst, std::abs(shifted[i] - ours[i]));
  // ffmpeg's decoder rounds its prediction its own way, and the filters carry the
  // difference along: the two agree to within 1/256 of full scale, and far closer on the
  // whole.
  EXPECT_LE(worst, 128);
  // The two decoders must agree closely, and ffmpeg's decode must still follow the source.
  EXPECT_GT(Snr(shifted, ours), 45);
  EXPECT_GT(Snr(pcm, shifted), 30);
}

// ---- The demo disc's sounds --------------------------------------------------------------

class DemoSounds : public ::testing::Test {
 protected:
  // The demo sounds are built once for the whole suite, and the tree is deleted when the suite
  // ends.
  static void SetUpTestSuite() {
    tree = new iso::Tree;
    sound::AddDemoSounds(*tree);
  }
  static void TearDownTestSuite() { delete tree; }
  static std::vector<std::uint8_t> File(const std::string& path) {
    const iso::Tree::File* f = tree->Find(path);
    // A missing file is recorded as a failure but returns empty, so the test goes on to report
    // other files.
    EXPECT_NE(f, nullptr) << path;
    return f ? f->data : std::vector<std::uint8_t>();
  }
  static iso::Tree* tree;
};
iso::Tree* DemoSounds::tree = nullptr;

TEST_F(DemoSounds, EveryBankFitsAndDecodesWithTheFlagsItsUseNeeds) {
  std::uint32_t used = 0;
  auto check = [&](const snd::SndBankEntry& entry, bool loops) {
    const auto file = File(entry.name);
    sound::VagFile vag;
    ASSERT_TRUE(sound::ReadVagFile(file, &vag)) << entry.name;
    EXPECT_EQ(vag.rate, entry.rate) << entry.name;
    // The bank's cost in sound memory is summed here and checked against half the module's memory
    // after every bank is seen.
    used += snd::SndBankSpuBytes(static_cast<std::uint32_t>(file.size()));
    const auto flags = Flags(vag.adpcm);
    ASSERT_FALSE(flags.empty());
    // Loops end on 3 and start on bit 4, and middle blocks are 0. Every loop therefore starts at
    // block 0 and repeats the whole bank.
    EXPECT_EQ(flags.back(), loops ? 3 : 1) << entry.name;
    EXPECT_EQ(flags.front() & 4, loops ? 4 : 0) << entry.name;
    for (std::size_t b = 1; b + 1 < flags.size(); ++b) EXPECT_EQ(flags[b], 0) << entry.name << " block " << b;
    const Pcm pcm = sound::DecodeAdpcm(vag.adpcm);
    int peak = 0;
    for (std::int16_t v : pcm) peak = std::max(peak, std::abs(int{v}));
    EXPECT_GT(peak, 3000) << entry.name << " is all but silent";
    EXPECT_LT(peak, 24000) << entry.name << " leaves no room for a race's mix";
    // Duration is decoded samples divided by the bank's own rate, and must fall between 0.05 and
    // 2.5 seconds.
    const double seconds = static_cast<double>(pcm.size()) / entry.rate;
    EXPECT_GE(seconds, 0.05) << entry.name;
    EXPECT_LE(seconds, 2.5) << entry.name;
  };
  for (int k = 0; k < snd::kSndGameBankCount; ++k) check(snd::kSndGameBanks[static_cast<std::size_t>(k)], sound::GameBankLoops(k));
  for (int k = 0; k < snd::kSndFrontEndBankCount; ++k)
    check(snd::kSndFrontEndBanks[static_cast<std::size_t>(k)], sound::FrontEndBankLoops(k));
  // All 74 in the module's sound memory, with room to spare.
  EXPECT_LE(used, snd::kSndSpuMemBytes / 2);
  // These game banks, and front-end bank 5, must be encoded as loops.
  const int loops[] = {5, 6, 7, 8, 10, 15, 40, 45, 47, 49, 55};
  for (int k : loops) EXPECT_TRUE(sound::GameBankLoops(k)) << k;
  EXPECT_TRUE(sound::FrontEndBankLoops(5));
}

// Goertzel: the power of one frequency in a signal.
double Power(const std::vector<double>& s, double hz, double rate) {
  // Goertzel recurrence with c = 2 cos(w). The return value is the squared magnitude at hz, used
  // here only to compare frequencies with one another.
  const double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w);
  double a = 0, b = 0;
  for (double v : s) {
    const double n = v + c * a - b;
    b = a;
    a = n;
  }
  return a * a + b * b - c * a * b;
}

TEST_F(DemoSounds, EngineLoopsFireAtTheirSpeedAndMeetThemselves) {
  for (int set = 0; set < snd::kSndEngineSetCount; ++set) {
    const snd::SndEngineSet& s = snd::kSndEngineSets[static_cast<std::size_t>(set)];
    std::uint32_t store = 0;
    for (int loop = 0; loop < 2; ++loop) {
      const auto file = File(std::string(snd::kSndEngineFolder) + (loop ? s.high : s.low));
      ASSERT_EQ(file.size() % 2, 0u);
      // Each loop adds at least one 16-byte unit: 1000 bytes give 63 units (1008 bytes), and 1024
      // give 65 (1040 bytes).
      store += (static_cast<std::uint32_t>(file.size()) / 16 + 1) * 16;
      std::vector<double> pcm(file.size() / 2);
      // Engine files are raw little-endian 16-bit samples, put together byte by byte.
      for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<std::int16_t>(file[2 * i] | file[2 * i + 1] << 8);
      // Firing frequency is rpm / 60 * 5. At 6000 rpm that is 100 revolutions a second, or 500 Hz.
      const double rpm = loop ? s.highRpm : s.lowRpm, firing = rpm / 60 * 5;  // a V10 fires five times a revolution
      // Three times over, so the loop's joins are heard too.
      std::vector<double> thrice(pcm);
      for (int r = 0; r < 2; ++r) thrice.insert(thrice.end(), pcm.begin(), pcm.end());
      const double at = Power(thrice, firing, 48000);
      // The firing frequency must carry over 20 times the power found 7% below it, 7% above it and
      // at 1.5 times it.
      for (double off : {0.93, 1.07, 1.5}) EXPECT_GT(at, 20 * Power(thrice, firing * off, 48000)) << s.low << " loop " << loop << " x" << off;
      double largest = 0;
      for (std::size_t i = 0; i + 1 < pcm.size(); ++i) largest = std::max(largest, std::abs(pcm[i + 1] - pcm[i]));
      // The step from the last sample back to the first must be no larger than the largest step
      // inside the loop.
      EXPECT_LE(std::abs(pcm.front() - pcm.back()), largest) << s.low << ": the join is a step no larger than the loop's own";
    }
    EXPECT_LE(store, snd::kSndEngineStoreBytes) << s.low;
  }
}

TEST_F(DemoSounds, MusicTracksAreWholeSectorsInTheBlockLayoutAndLoopSeamlessly) {
  std::vector<std::string> tracks(std::begin(snd::kSndMusicAmerica), std::end(snd::kSndMusicAmerica));
  tracks.push_back(snd::kSndMusicJapan[0]);
  for (const std::string& t : tracks) {
    const auto file = File(t);
    ASSERT_FALSE(file.empty()) << t;
    EXPECT_EQ(file.size() % 2048, 0u) << t;
    auto sample = [&](std::size_t frame, int side) {
      // Every 1024 bytes hold 256 left samples, then 256 right. Frame 300, right side: 1024 + 512
      // + 44 * 2 = byte 1624.
      const std::size_t at = frame / 256 * 1024 + static_cast<std::size_t>(side) * 512 + frame % 256 * 2;
      return static_cast<std::int16_t>(file[at] | file[at + 1] << 8);
    };
    const std::size_t frames = file.size() / 4;
    int left = 0, right = 0;
    for (std::size_t f = 0; f < frames; ++f) {
      left = std::max(left, std::abs(int{sample(f, 0)}));
      right = std::max(right, std::abs(int{sample(f, 1)}));
    }
    EXPECT_GT(left, 4000) << t;
    EXPECT_GT(right, 4000) << t;
    // The last frame must be within 200 of the first on each side, so the wrap from end to start
    // makes no click.
    for (int side : {0, 1}) EXPECT_LT(std::abs(sample(frames - 1, side) - sample(0, side)), 200) << t;
  }
  // Europe's first track is the same file as America's first.
  EXPECT_EQ(std::string(snd::kSndMusicEurope[0]), snd::kSndMusicAmerica[0]);
}

}  // namespace
