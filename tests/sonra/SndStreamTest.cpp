/*
 * Exercises stream channel 0 on the sound machine: it opens, lays out, reformats, sets volumes for
 * and stops the channel, with each module call run through RunOnIop and time moved on with
 * host::ConsumeTime. Fill is the producer callback the channel calls for each input block, and
 * g_Fills and g_Stops count the fills and the stopped callbacks.
 */
#include "sonra/SndStream.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/iop/iopkernel.h"
#include "platform/libsd/libsd.h"
#include "platform/machine/Machine.h"
#include "tests/sonra/SoundTestMachine.h"

namespace {

// Shared by both tests; the stop test zeroes these counters before it opens the channel.
int g_Fills = 0;
int g_Stops = 0;

// The producer: each input block filled with its fill number.
int Fill(int half) {
  ++g_Fills;
  const SndStreamLayout layout = SndStream_Layout(0);
  // Writes the fill count's low 7 bits over one input block; with a 2048-byte block, half 1 covers
  // input bytes 2048 to 4095.
  std::memset(layout.input + half * layout.inputBlock, g_Fills & 0x7F, static_cast<std::size_t>(layout.inputBlock));
  return 0;
}

}  // namespace

// The engine channel as the system opens it: halves of 4096 bytes from 2048-byte mono
// input blocks that start 8192 bytes in; the format switch; the volume law.
TEST(SoundStreams, OpenFormatsAndVolumes) {
  RunSoundMachine([](snd_Interface* s) {
    s->Init();
    int opened[2] = {0, 0};
    RunOnIop([&] {
      opened[0] = SndStream_Open(0, 0x3000, Fill, 84, 0x26);
      opened[1] = SndStream_Open(0, 0x3000, Fill, 84, 0x26);
    });
    ASSERT_EQ(opened[0], 1);
    // A second open of a channel already open returns -1.
    EXPECT_EQ(opened[1], -1);
    SndStreamLayout layout = SndStream_Layout(0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(layout.start) % 64, 0u);
    EXPECT_EQ(layout.outputHalf, 4096);
    EXPECT_EQ(layout.inputBlock, 2048);
    EXPECT_EQ(layout.input - layout.start, 8192);
    int formats[3] = {0, 0, 0};
    RunOnIop([&] {
      formats[0] = SndStream_SetFormat(0, kSndStreamMono);
      formats[1] = SndStream_SetFormat(0, kSndStreamBlocks);
    });
    EXPECT_EQ(formats[0], 8);
    EXPECT_EQ(formats[1], 1);
    layout = SndStream_Layout(0);
    // In the blocks format the output half becomes a quarter of the 0x3000 buffer: 3072 bytes.
    EXPECT_EQ(layout.outputHalf, 0x3000 / 4);
    int l = 0;
    int r = 0;
    SndStream_SetVolume(0, 0x3FFF, 0x3FFF);
    SndStream_HardwareVolume(0, &l, &r);
    // Pan law 0 doubles each side, so 0x3FFF reads back as 0x7FFE.
    EXPECT_EQ(l, 2 * 0x3FFF);
    EXPECT_EQ(r, 2 * 0x3FFF);
    SndStream_SetPhaseInvert(0, 1);
    SndStream_SelectPanLaw(1);
    SndStream_SetScale(0, 512);
    SndStream_SetVolume(0, 0x2000, 0x1000);
    SndStream_HardwareVolume(0, &l, &r);
    // With pan law 1, the phase invert and scale 512, the test expects the sides exchanged and the
    // right one negated.
    EXPECT_EQ(l, 0x1000);
    EXPECT_EQ(r, -0x2000);
    // The pan law takes no channel argument, so it is put back to 0 here.
    SndStream_SelectPanLaw(0);
    RunOnIop([&] {
      SndStream_Close(0);
      opened[0] = SndStream_Open(0, 0x3000, Fill, 84, 0x26);
      SndStream_Close(0);
      formats[2] = SndStream_SetFormat(0, kSndStreamBlocks);
    });
    EXPECT_EQ(opened[0], 1);
    // SetFormat on a closed channel returns 0.
    EXPECT_EQ(formats[2], 0);  // closed
  });
}

// A stop request plays out both halves already converted before the channel stops;
// StopNow cuts at once.
TEST(SoundStreams, AStopRequestPlaysOutBothHalves) {
  RunSoundMachine([](snd_Interface* s) {
    s->Init();
    g_Fills = 0;
    g_Stops = 0;
    int opened = 0;
    RunOnIop([&] {
      opened = SndStream_Open(0, 0x3000, Fill, 84, 0x26);
      SndStream_SetStoppedCallback(0, [] { ++g_Stops; });
      SndStream_SetVolume(0, 0x3FFF, 0x3FFF);
      SndStream_Start(0);
    });
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(SndStream_IsPlaying(0), 1);
    host::ConsumeTime(200'000'000);  // 9600 frames: about 9 halves of 1024 frames
    const int fills = g_Fills;
    EXPECT_GE(fills, 8);
    RunOnIop([] { SndStream_RequestStop(0); });
    host::ConsumeTime(200'000'000);
    EXPECT_EQ(SndStream_IsPlaying(0), 0);
    EXPECT_EQ(g_Stops, 1);
    // At most one more fill follows the stop request while the two converted halves play out.
    EXPECT_LE(g_Fills - fills, 1);
    RunOnIop([] { SndStream_Start(0); });
    host::ConsumeTime(50'000'000);
    RunOnIop([] { SndStream_StopNow(0); });
    EXPECT_EQ(SndStream_IsPlaying(0), 0);
    // StopNow also calls the stopped callback.
    EXPECT_EQ(g_Stops, 2);
    RunOnIop([] { SndStream_Close(0); });
  });
}
