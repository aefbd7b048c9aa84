// A scripted race rendered by the module into the machine's sound file: the followed
// car's engine at a steady speed, heard from a camera on the car, on a circuit without
// sound zones (the reverb idle).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/machine/Machine.h"
#include "sonra/snd_SoundFiles.h"
#include "tests/sonra/SoundTestMachine.h"
#include "tools/sound/DemoSounds.h"

namespace {

struct Wav {
  std::vector<int> left, right;
};

Wav Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Wav w;
  for (std::size_t at = 44; at + 3 < bytes.size(); at += 4) {
    auto sample = [&](std::size_t i) {
      return static_cast<int>(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) | (bytes[i + 1] << 8)));
    };
    w.left.push_back(sample(at));
    w.right.push_back(sample(at + 2));
  }
  return w;
}

constexpr int kEngineRpm = 6000;
constexpr int kFrames = 75;

// The race: car 0 (team 0's engine set) followed by a camera on it, its engine held at
// kEngineRpm in third gear; cars 1 and 2 parked out of hearing.
Wav RenderRace(int speakerMode, int masterPercent) {
  iso::Tree disc;
  sound::AddDemoSounds(disc);
  const std::string path =
      ::testing::TempDir() + "sonra_race_" + std::to_string(getpid()) + "_" + std::to_string(speakerMode) + ".wav";
  RunSoundMachine(
      [&](snd_Interface* s) {
        s->SetRegion(0);
        s->Init();
        snd_Settings settings{};
        settings.speakerMode = speakerMode;
        settings.masterLeft = settings.masterRight = static_cast<std::uint16_t>(masterPercent * 0x3FFF / 100);
        settings.effectsVolume = settings.effectsVolumeCopy = 100;
        snd_RaceSetup setup{};
        setup.laps = 10;
        s->StartQuickRace(settings, setup, 1, 0);
        for (int c = 0; c < 3; ++c) s->CallInt(snd::kClaimCar, c);
        snd_Listener listener{};
        listener.rotation[0] = {4096, 0, 0, 0};
        listener.rotation[1] = {0, 4096, 0, 0};
        listener.rotation[2] = {0, 0, 4096, 0};
        listener.position = {100, 0, 50, 0};
        listener.viewKind = 2;
        listener.followedCar = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
          PlayRaceFrame(s, frame, 3, listener, [](int c, snd_CarState& car) {
            car.position = {c == 0 ? 106 : 5000, 0, c == 0 ? 52 : 5000 + 100 * c, 0};
            car.gear = 3;
            car.engineRpm = kEngineRpm;
            car.throttle = 600;
          });
        }
        s->StopCarSounds();
        s->Flush();
        host::ConsumeTime(100'000'000);
      },
      &disc, path);
  Wav w = Read(path);
  std::remove(path.c_str());
  return w;
}

double Rms(const std::vector<int>& v, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(v[i]) * v[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// The magnitude of frequency f over the samples (a single DFT bin).
double Magnitude(const std::vector<int>& v, std::size_t from, std::size_t to, double f) {
  double re = 0, im = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double phase = 2.0 * M_PI * f * static_cast<double>(i - from) / 48000.0;
    re += v[i] * std::cos(phase);
    im += v[i] * std::sin(phase);
  }
  return std::hypot(re, im);
}

// A steady stretch: the last half second before the car sounds stop.
struct Stretch {
  std::size_t from, to;
};
Stretch Steady(const Wav& w) {
  std::size_t last = w.left.size();
  while (last > 0 && w.left[last - 1] == 0 && w.right[last - 1] == 0) --last;
  return {last > 48000 ? last - 30000 : 0, last > 48000 ? last - 6000 : last};
}

}  // namespace

// The engine sounds: not silent, never at full scale, its strongest tone the firing
// frequency of the loop (ten firings an engine cycle) moved by engine speed over the
// loop's reference speed; half the master volume halves the level.
TEST(SoundRaceWav, TheEngineFollowsItsSpeedAndTheMaster) {
  const Wav full = RenderRace(0, 100);
  ASSERT_GT(full.left.size(), 48000u);
  const Stretch st = Steady(full);
  const double rms = Rms(full.left, st.from, st.to);
  EXPECT_GT(rms, 300.0);
  for (std::size_t i = 0; i < full.left.size(); ++i) {
    ASSERT_LT(std::abs(full.left[i]), 32767) << i;
    ASSERT_LT(std::abs(full.right[i]), 32767) << i;
  }
  const double firing = snd::kSndEngineSets[0].lowRpm / 12.0;
  const double expected = firing * kEngineRpm / snd::kSndEngineSets[0].lowRpm;
  double best = 0, bestF = 0;
  for (double f = 200.0; f < 1500.0; f += 2.0) {
    const double m = Magnitude(full.left, st.from, st.to, f);
    if (m > best) {
      best = m;
      bestF = f;
    }
  }
  EXPECT_NEAR(bestF, expected, 6.0);

  const Wav half = RenderRace(0, 50);
  const Stretch hs = Steady(half);
  EXPECT_NEAR(Rms(half.left, hs.from, hs.to) / rms, 0.5, 0.03);
}

// Speaker modes: 1 is 0 with the sides exchanged, 2 gives the same on both sides, 3
// silence. A race renders to the same samples every run.
TEST(SoundRaceWav, SpeakerModesAndTheSameSamplesEveryRun) {
  const Wav stereo = RenderRace(0, 100);
  const Wav again = RenderRace(0, 100);
  EXPECT_EQ(again.left, stereo.left);
  EXPECT_EQ(again.right, stereo.right);
  const Wav swapped = RenderRace(1, 100);
  ASSERT_EQ(stereo.left.size(), swapped.left.size());
  EXPECT_NE(stereo.left, stereo.right) << "the car sits to one side of the camera";
  EXPECT_EQ(stereo.left, swapped.right);
  EXPECT_EQ(stereo.right, swapped.left);
  const Wav mono = RenderRace(2, 100);
  EXPECT_EQ(mono.left, mono.right);
  EXPECT_GT(Rms(mono.left, 0, mono.left.size()), 100.0);
  const Wav silent = RenderRace(3, 100);
  for (std::size_t i = 0; i < silent.left.size(); ++i) ASSERT_EQ(silent.left[i] | silent.right[i], 0) << i;
}
