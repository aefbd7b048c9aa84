#include "sonra/SndCdStream.h"
#include "sonra/SndStream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cd/cdvdman.h"
#include "platform/machine/Machine.h"
#include "sonra/SndStream.h"
#include "tests/sonra/SoundTestMachine.h"
#include "tools/sound/DemoSounds.h"

namespace {

int g_Done = 0;

int Peak(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int peak = 0;
  for (std::size_t at = 44; at + 1 < wav.size(); at += 2)
    peak = std::max(peak, std::abs(static_cast<int>(
                              static_cast<std::int16_t>(static_cast<std::uint8_t>(wav[at]) | (wav[at + 1] << 8)))));
  return peak;
}

}  // namespace

// A list whose items are all empty completes at once; a list of the front-end music
// (cut to a length that ends inside a sector) streams from the drive through channel 1
// into the sound file and completes once both halves have played out. The channel's
// output halves are left full of near full-scale bytes first, as the memory it was given
// may be: what plays before the music's first data reaches them is silence, never those.
TEST(SoundCdStream, AListStreamsIntoTheSoundFileAndCompletes) {
  iso::Tree disc;
  sound::AddDemoSounds(disc);
  const std::string wav = ::testing::TempDir() + "sonra_cd_" + std::to_string(getpid()) + ".wav";
  RunSoundMachine(
      [](snd_Interface* s) {
        s->Init();
        g_Done = 0;
        static SndPlayItem empty{100, 0, 0, 0};
        static SndPlayItem* emptyItems[2] = {&empty, &empty};
        static SndPlayList emptyList{2, emptyItems};
        static SndPlayList noItems{0, emptyItems};
        int results[2] = {0, 0};
        RunOnIop([&] {
          SndCdStream_SetCallback([] { ++g_Done; });
          results[0] = SndCdStream_Play(&noItems);
          results[1] = SndCdStream_Play(&emptyList);
        });
        EXPECT_EQ(results[0], 0);
        EXPECT_EQ(results[1], 1);
        EXPECT_EQ(g_Done, 1);
        static SndPlayItem music{};
        const SndStreamLayout layout = SndStream_Layout(1);
        std::memset(layout.start, 0x7F, static_cast<std::size_t>(2 * layout.outputHalf));
        RunOnIop([&] {
          sceCdlFILE file{};
          ASSERT_EQ(iop::sceCdSearchFile(&file, "\\STREAM\\MUSIC\\FRONTEND.PCM;1"), 1);
          ASSERT_GT(file.size, 40000u);
          music = SndPlayItem{file.lsn, 0, 5 * 6144 + 1000, 0};
          SndCdStream_SetVolume(0x3FFF, 0x3FFF);
          results[0] = SndCdStream_PlayOne(&music);
        });
        EXPECT_EQ(results[0], 1);
        bool busy = false;
        RunOnIop([&] { busy = SndCdStream_IsBusy(); });
        EXPECT_TRUE(busy);
        host::ConsumeTime(600'000'000);
        EXPECT_EQ(music.read, music.size);
        EXPECT_EQ(SndCdStream_State(), kSndCdIdle);
        EXPECT_EQ(g_Done, 2);
      },
      &disc, wav);
  EXPECT_GT(Peak(wav), 1000);
  EXPECT_LT(Peak(wav), 0x6000);
  std::remove(wav.c_str());
}

// A list whose second item is short enough to fit in the rest of the half buffer that
// the first one ends in: the drive is still seeking to it when that half is filled, and
// the item is read at a later fill rather than passed over.
TEST(SoundCdStream, AShortItemAfterASeekIsReadNotSkipped) {
  iso::Tree disc;
  sound::AddDemoSounds(disc);
  RunSoundMachine(
      [](snd_Interface* s) {
        s->Init();
        g_Done = 0;
        static SndPlayItem first{}, second{};
        static SndPlayItem* items[2] = {&first, &second};
        static SndPlayList list{2, items};
        int started = 0;
        RunOnIop([&] {
          sceCdlFILE file{};
          ASSERT_EQ(iop::sceCdSearchFile(&file, "\\STREAM\\MUSIC\\FRONTEND.PCM;1"), 1);
          // The first fill takes two halves; the item's last 100 bytes and their padding
          // to a sector leave more than 1000 bytes of the next half for the second item.
          const int half = SndStream_Layout(1).inputBlock;
          ASSERT_GT(half, 2048 + 1000);
          first = SndPlayItem{file.lsn, 0, static_cast<std::uint32_t>(2 * half + 100), 0};
          second = SndPlayItem{file.lsn + 20, 0, 1000, 0};
          SndCdStream_SetCallback([] { ++g_Done; });
          SndCdStream_SetVolume(0x3FFF, 0x3FFF);
          started = SndCdStream_Play(&list);
        });
        EXPECT_EQ(started, 1);
        host::ConsumeTime(600'000'000);
        EXPECT_EQ(first.read, first.size);
        EXPECT_EQ(second.read, second.size);
        EXPECT_EQ(SndCdStream_State(), kSndCdIdle);
        EXPECT_EQ(g_Done, 1);
      },
      &disc);
}
