#include "sonra/SndMusic.h"

#include <gtest/gtest.h>

#include "platform/machine/Machine.h"
#include "sonra/SndCdStream.h"
#include "sonra/SndCmd.h"
#include "sonra/SndRaceState.h"
#include "sonra/commentary/SndCommentary.h"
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

// A Japanese demo race plays its music on the CD stream from the race start, the
// commentary in state 0; the classification sets the commentary's state (0 again), and
// that stops whatever the stream plays, the music included, not only the commentary's
// own speech.
TEST(SoundMusic, TheClassificationsCommentaryStateStopsTheStreamsMusic) {
  iso::Tree disc;
  sound::AddDemoSounds(disc);
  RunSoundMachine(
      [](snd_Interface* s) {
        s->SetRegion(2);
        s->Init();
        ASSERT_GE(SndMusic_TrackCount(), 1);
        snd_Settings settings{};
        settings.masterLeft = settings.masterRight = 0x3FFF;
        settings.musicLeft = settings.musicRight = 0x3FFF;
        settings.effectsVolume = 100;
        s->StartDemoRace(settings, 1, 0);
        s->StartRace(0);
        Sync(s);
        // The stream is still busy 150 ms after a stop (it plays out its two converted
        // halves): each look comes 300 ms after what it checks.
        host::ConsumeTime(300'000'000);
        ASSERT_TRUE(SndCdStream_IsBusy()) << "the demo race's music plays";
        ASSERT_EQ(SndCommentary_State(), 0);
        host::ConsumeTime(300'000'000);
        ASSERT_TRUE(SndCdStream_IsBusy()) << "the music plays on";
        s->ShowClassification();
        Sync(s);
        host::ConsumeTime(300'000'000);
        EXPECT_FALSE(SndCdStream_IsBusy()) << "the state change stopped the music";
      },
      &disc);
}
