// Where the sound goes: the ring a window's audio device plays (it starts once it holds
// enough, fills an underrun with silence and counts it, drops and counts what an overrun
// brings), and the WAV file's refusal of a path it cannot write.
#include "platform/sound/SoundOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::sound::AudioRing;

std::vector<std::int16_t> Frames(std::size_t count, std::int16_t from) {
  std::vector<std::int16_t> f(2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    f[2 * i] = static_cast<std::int16_t>(from + i);
    f[2 * i + 1] = static_cast<std::int16_t>(-(from + static_cast<std::int16_t>(i)));
  }
  return f;
}

TEST(AudioRing, StartsWhenFullEnoughAndCountsUnderAndOverruns) {
  AudioRing ring;
  ring.Reset(true);
  std::vector<std::int16_t> out(2 * 100, 7);
  // Less than the start level: silence, and no underrun while not yet playing.
  ring.Push(Frames(100, 1).data(), 100);
  ring.Pull(out.data(), 100);
  EXPECT_EQ(out, std::vector<std::int16_t>(200, 0));
  EXPECT_EQ(ring.Underruns(), 0u);
  EXPECT_EQ(ring.Buffered(), 100u);
  // Past it: the frames in order, across the ring's end.
  ring.Push(Frames(AudioRing::kStartFrames, 101).data(), AudioRing::kStartFrames);
  std::vector<std::int16_t> all(2 * (AudioRing::kStartFrames + 100));
  ring.Pull(all.data(), AudioRing::kStartFrames + 100);
  EXPECT_EQ(all, Frames(AudioRing::kStartFrames + 100, 1));
  // Asking for more than it holds: what there is, silence after, one underrun.
  ring.Push(Frames(AudioRing::kStartFrames, 5).data(), AudioRing::kStartFrames);
  ring.Pull(all.data(), 2);
  std::vector<std::int16_t> tail(2 * AudioRing::kStartFrames);
  ring.Pull(tail.data(), AudioRing::kStartFrames);
  EXPECT_EQ(ring.Underruns(), 1u);
  EXPECT_EQ(tail[2 * (AudioRing::kStartFrames - 2) - 2], static_cast<std::int16_t>(5 + AudioRing::kStartFrames - 1));
  EXPECT_EQ(tail[2 * (AudioRing::kStartFrames - 2)], 0);
  // More than it can hold: the rest is dropped, one overrun.
  const std::size_t over = AudioRing::kCapacityFrames + 10;
  ring.Push(Frames(over, 0).data(), over);
  EXPECT_EQ(ring.Overruns(), 1u);
  EXPECT_EQ(ring.Buffered(), AudioRing::kCapacityFrames);
  // A ring no device pulls from takes nothing.
  ring.Reset(false);
  ring.Push(Frames(10, 0).data(), 10);
  EXPECT_EQ(ring.Buffered(), 0u);
}

TEST(WavFile, APathThatCannotBeWrittenIsRefusedByName) {
  host::sound::WavFile wav;
  std::string error;
  EXPECT_FALSE(wav.Open("/nonexistent-folder/out.wav", &error));
  EXPECT_FALSE(wav.IsOpen());
  EXPECT_NE(error.find("\"/nonexistent-folder/out.wav\""), std::string::npos) << error;
}

}  // namespace
