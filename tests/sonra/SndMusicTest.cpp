#include "sonra/SndMusic.h"

#include <gtest/gtest.h>

#include "platform/machine/Machine.h"
#include "sonra/SndCmd.h"
#include "sonra/SndRaceState.h"
#include "sonra/snd_SoundFiles.h"
#include "tests/sonra/SoundTestMachine.h"
#include "tools/sound/DemoSounds.h"

namespace {

void Sync(snd_Interface* s) {
  s->Flush();
  s->Call(snd::kNop0);
}

}  // namespace

// America's nine tracks are found; the quick race turns the music on and the race start
// plays the settings' track, which loops; a track selected while it plays takes over at
// the end of the current one; a track past the region's list is refused.
TEST(SoundMusic, ANewTrackFollowsTheCurrentOne) {
  iso::Tree disc;
  sound::AddDemoSounds(disc);
  RunSoundMachine(
      [](snd_Interface* s) {
        s->SetRegion(1);
        s->Init();
        ASSERT_EQ(SndMusic_TrackCount(), 9);
        for (int t = 0; t < 9; ++t) EXPECT_GT(SndMusic_Track(t)->size, 0u) << t;
        snd_Settings settings{};
        settings.masterLeft = settings.masterRight = 0x3FFF;
        settings.musicLeft = settings.musicRight = 0x3FFF;
        settings.effectsVolume = 100;
        settings.musicTrack = 1;
        snd_RaceSetup setup{};
        setup.laps = 5;
        s->StartQuickRace(settings, setup, 1, 0);
        EXPECT_EQ(SndMusic_Switch(), 1);
        s->StartRace(0);
        Sync(s);
        EXPECT_EQ(SndMusic_PlayingTrack(), 1);
        host::ConsumeTime(200'000'000);
        EXPECT_TRUE(SndCdStream_IsBusy());

        s->SelectMusicTrack(3);
        Sync(s);
        EXPECT_EQ(SndMusic_SelectedTrack(), 3);
        host::ConsumeTime(600'000'000);
        EXPECT_EQ(SndMusic_PlayingTrack(), 3) << "the new track starts when the current one ends";
        EXPECT_TRUE(SndCdStream_IsBusy());

        s->SelectMusicTrack(9);
        Sync(s);
        EXPECT_EQ(SndMusic_SelectedTrack(), 3);
        s->StartMusic(0, 0);
        host::ConsumeTime(300'000'000);
        EXPECT_EQ(SndMusic_PlayingTrack(), -1);
        EXPECT_FALSE(SndCdStream_IsBusy());
      },
      &disc);
}
