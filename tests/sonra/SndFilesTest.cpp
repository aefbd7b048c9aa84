// What the module refuses of its disc files: engine loops too large for the sample
// store, and an empty music track.
#include <gtest/gtest.h>

#include <string>

#include "platform/machine/Machine.h"
#include "sonra/SndCdStream.h"
#include "sonra/SndMusic.h"
#include "sonra/engine/SndEngine.h"
#include "sonra/snd_SoundFiles.h"
#include "tests/sonra/SoundTestMachine.h"
#include "tools/sound/DemoSounds.h"

namespace {

std::string EngineFile(int set, int loop) {
  const snd::SndEngineSet& s = snd::kSndEngineSets[static_cast<std::size_t>(set)];
  return std::string(snd::kSndEngineFolder) + (loop == 0 ? s.low : s.high);
}

}  // namespace

// A set whose two loops do not fit the 512,000-byte store together is refused: the set
// in use stays, and a first start on it leaves the mix silent rather than reading past
// the store.
TEST(SoundModuleFiles, EngineLoopsLargerThanTheStoreAreRefused) {
  iso::Tree disc;
  disc.AddFile(EngineFile(0, 0), std::vector<std::uint8_t>(300000, 0x11));
  disc.AddFile(EngineFile(0, 1), std::vector<std::uint8_t>(300000, 0x22));
  disc.AddFile(EngineFile(1, 0), sound::EngineFile(1, 0));
  disc.AddFile(EngineFile(1, 1), sound::EngineFile(1, 1));
  RunSoundMachine(
      [](snd_Interface* s) {
        s->Init();
        int switched = -1;
        std::int16_t block[kSndEngineBlockSamples];
        RunOnIop([&] {
          SndEngine_Start(1, 2);  // car 2: set 1
          for (int i = 0; i < 30; ++i) SndEngine_SetRpm(0, 9240, 1024);
          switched = SndEngine_SelectSet(0);
        });
        EXPECT_EQ(switched, 0);
        EXPECT_EQ(SndEngine_CurrentSet(), 1);
        SndEngine_MixBlock(block);
        int peak = 0;
        for (std::int16_t v : block) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 100) << "set 1's loops still play";
        RunOnIop([&] {
          SndEngine_Stop();
          SndEngine_ResetData();  // as a fresh module: no samples yet
          SndEngine_Start(1, 0);  // set 0: refused, nothing loaded
          for (int i = 0; i < 30; ++i) SndEngine_SetRpm(0, 9000, 1024);
        });
        SndEngine_MixBlock(block);
        for (std::int16_t v : block) ASSERT_EQ(v, 0);
        RunOnIop([] { SndEngine_Stop(); });
      },
      &disc);
}

// An empty music track is not played (its end would come at once, inside the play that
// holds the music's lock); the next track plays as usual.
TEST(SoundModuleFiles, AnEmptyMusicTrackIsNotPlayed) {
  iso::Tree disc;
  for (std::size_t t = 0; t < std::size(snd::kSndMusicAmerica); ++t)
    disc.AddFile(snd::kSndMusicAmerica[t], t == 1 ? std::vector<std::uint8_t>{} : sound::MusicFile(static_cast<int>(t)));
  RunSoundMachine(
      [](snd_Interface* s) {
        s->SetRegion(1);
        s->Init();
        ASSERT_EQ(SndMusic_TrackCount(), 9);
        s->StartMusic(1, 1);
        EXPECT_EQ(SndMusic_PlayingTrack(), -1);
        EXPECT_FALSE(SndCdStream_IsBusy());
        s->StartMusic(1, 2);
        EXPECT_EQ(SndMusic_PlayingTrack(), 2);
        host::ConsumeTime(100'000'000);
        EXPECT_TRUE(SndCdStream_IsBusy());
        s->StartMusic(0, 0);
      },
      &disc);
}
