// The command workers, driven through the game's sound interface as the game drives them.
#include <gtest/gtest.h>

#include <string>

#include "sonra/SndCmd.h"
#include "sonra/SndEffects.h"
#include "sonra/SndMusic.h"
#include "sonra/SndPlayerSet.h"
#include "sonra/SndRaceState.h"
#include "sonra/SndSettings.h"
#include "sonra/SndSpu.h"
#include "sonra/SndVoice.h"
#include "sonra/SndWeather.h"
#include "sonra/commentary/SndCommentary.h"
#include "platform/libsd/libsd.h"
#include "tests/sonra/SoundTestMachine.h"
#include "tools/sound/DemoSounds.h"

namespace {

snd_Settings Settings() {
  snd_Settings s{};
  s.masterLeft = s.masterRight = 0x3FFF;
  s.effectsVolume = s.effectsVolumeCopy = 100;
  s.musicLeft = s.musicRight = 0x3FFF;
  s.commentaryOn = s.radioOn = 1;
  s.musicTrack = 3;
  return s;
}

// Sends the frame's batch and queue and waits until the module has run them (a blocking
// call waits for the call in flight).
void Sync(snd_Interface* s) {
  s->Flush();
  s->Call(snd::kNop0);
}

void RunWithSounds(const std::function<void(snd_Interface*)>& body) {
  iso::Tree disc;
  sound::AddDemoSounds(disc);
  RunSoundMachine(body, &disc);
}

struct StartCase {
  int command;
  int region;
  int mode;
  bool firstFrame;   // the first race frame routine, not the race frame
  int players;
  int commentaryState;
  int musicOn;
  int radioOn;       // the settings copy's radio switch after the start
  int commentaryOn;  // and its commentary switch
};

}  // namespace

// Each session start per region: the session mode, the frame routine, the player sets,
// the commentary state and the music and speech switches.
TEST(SoundWorkers, SessionStartsPerRegion) {
  const StartCase cases[] = {
      {snd::kStartTimeAttack, 0, 1, false, 1, 0, 0, 1, 1},
      {snd::kStartPractice, 0, 2, false, 1, 0, 0, 1, 1},
      {snd::kStartSingleRace, 0, 0, false, 1, 5, 0, 0, 1},
      {snd::kStartWeekendRace, 0, 4, false, 1, 5, 0, 1, 1},
      {snd::kStartChampionshipRace, 0, 3, false, 1, 5, 0, 1, 1},
      {snd::kStartQualifying, 0, 7, false, 1, 1, 0, 1, 1},
      {snd::kStartQuickRace, 0, 5, true, 1, 4, 0, 0, 1},
      {snd::kStartQuickRace, 1, 5, true, 1, 0, 1, 0, 0},
      {snd::kStartQuickRace, 2, 5, true, 1, 0, 0, 0, 0},
      {snd::kStartSplitScreen, 1, 5, true, 2, 0, 1, 0, 0},
      {snd::kStartSplitScreen, 0, 5, true, 2, 0, 0, 1, 1},
      {snd::kStartFreeDrive, 0, 5, true, 1, 0, 0, 0, 0},
      {snd::kStartDemoRace, 0, 8, false, 1, 6, 0, 0, 0},
      {snd::kStartDemoRace, 2, 8, false, 1, 0, 1, 1, 1},
  };
  RunWithSounds([&](snd_Interface* s) {
    const snd_Settings settings = Settings();
    const snd_RaceSetup setup{};
    for (const StartCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "command " << c.command << " region " << c.region);
      s->SetRegion(c.region);
      s->Init();
      if (c.command == snd::kStartSplitScreen)
        s->StartSession2(c.command, &settings, &setup, 7, 4, 9);
      else
        s->StartSession(c.command, &settings, &setup, 7, 4);
      const SndRaceState* r = SndRace_Get();
      EXPECT_EQ(r->mode, c.mode);
      EXPECT_EQ(SndCommentary_Variable(4), 7);
      EXPECT_EQ(SndFrame_Routine(), c.firstFrame ? &SndFrame_FirstRaceFrame : &SndFrame_RaceFrame);
      EXPECT_NE(r->players[0], nullptr);
      EXPECT_EQ(r->players[1] != nullptr, c.players == 2);
      EXPECT_EQ(r->driver[0], c.command == snd::kStartDemoRace ? 10 : 4);
      EXPECT_EQ(r->driver[1], c.players == 2 ? 9 : -1);
      EXPECT_EQ(SndReverb_IsOn(), c.players == 1 ? 1 : 0);
      EXPECT_EQ(SndCommentary_State(), c.commentaryState);
      EXPECT_EQ(SndSettings_Get().musicOn, c.musicOn);
      EXPECT_EQ(SndSettings_Get().radioOn, c.radioOn);
      EXPECT_EQ(SndSettings_Get().commentaryOn, c.commentaryOn);
      s->EnterFrontEnd();
      EXPECT_EQ(SndRace_Get()->mode, 6);
      EXPECT_EQ(SndRace_Get()->players[0], nullptr);
      EXPECT_EQ(SndFrame_Routine(), nullptr);
    }
    // Only the first Init did the work: the region of the music was the first one's.
    EXPECT_EQ(SndCmd_InitCount(), static_cast<int>(std::size(cases)));
    EXPECT_EQ(SndMusic_TrackCount(), 1);
  });
}

// Race events reach the car records; numbers outside their ranges are refused (a -1 car
// of the results is only an empty entry); the replay keeps the car sound zones aside.
TEST(SoundWorkers, RaceEventsFillTheRecordsAndBadNumbersAreRefused) {
  RunWithSounds([](snd_Interface* s) {
    s->Init();
    const snd_Settings settings = Settings();
    snd_RaceSetup setup{};
    setup.laps = 2;
    s->StartQuickRace(settings, setup, 3, 0);
    s->Call(snd::kClaimCar);  // car 0
    s->CallInt(snd::kClaimCar, 5);
    s->CallInt(snd::kClaimCar, 5);
    s->CallInt(snd::kClaimCar, 22);
    s->CallInt(snd::kClaimCar, -1);
    const SndRaceState* r = SndRace_Get();
    EXPECT_EQ(r->claimChanges, 2);
    EXPECT_TRUE(SndCarRecord_IsClaimed(&r->cars[5]));
    EXPECT_FALSE(SndCarRecord_IsClaimed(&r->cars[6]));

    s->ReportGridPosition(5, 0);
    s->ReportGridPosition(0, 1);
    s->ReportGridPosition(1, 22);
    s->ReportPosition(5, 1);
    s->ReportPosition(0, 0);
    s->ReportPosition(30, 3);
    s->SetSoundZone(5, 2);
    s->SetSoundZone(-4, 2);
    s->ReportLapTime({5, 1, 91000, 0});
    s->ReportLapTime({5, -1, 1000, 0});
    s->ReportLapTime({0, 1, 90000, 0});
    s->ReportLapTime({0, 2, 89000, 0});
    snd_Results results{};
    for (int i = 0; i < 22; ++i) results.order[i] = i < 2 ? i : -1;
    s->ReportResults(results);
    s->SetReplayActive(1);
    s->SetReplayActive(1);
    Sync(s);
    s->SetReplayActive(0);
    Sync(s);
    EXPECT_EQ(r->cars[5].gridPosition, 0);
    EXPECT_EQ(r->cars[5].position, 1);
    EXPECT_EQ(r->byPosition[0], 0);
    EXPECT_EQ(r->byPosition[1], 5);
    EXPECT_EQ(r->cars[1].gridPosition, -1);
    EXPECT_EQ(r->cars[5].soundZone, 2) << "the replay's zones come back";
    EXPECT_EQ(r->cars[5].laps, 1);
    EXPECT_EQ(r->cars[5].lastLap, 91000);
    EXPECT_EQ(r->winnerKnown, 1);
    EXPECT_EQ(r->winner, 0);
    EXPECT_EQ(r->finishOrder[1], 1);
    EXPECT_EQ(r->finishOrder[2], -1);
    EXPECT_EQ(SndRace_Ended(), 1);

    // A listener for player 2, whose set does not exist, is ignored.
    snd_Listener listener{};
    listener.player = 1;
    listener.followedCar = 5;
    s->SetListener(listener);
    listener.player = 0;
    listener.viewKind = 2;
    s->SetListener(listener);
    Sync(s);
    EXPECT_EQ(r->followed[0], 5);
    EXPECT_EQ(r->followed[1], -1);
    EXPECT_EQ(r->players[0]->listener.followedCar, 5);

    // Status: 0xFF is ignored (its low bits are all there); a pit entry before the first
    // lap does nothing; retirement clears the zone once.
    s->ReportCarStatus(5, 0xFF);
    s->ReportPitLaneEnter(0);
    s->ReportCarStatus(0, 0x7E);
    s->ReportRetired(5);
    s->ReportRetired(5);
    Sync(s);
    EXPECT_EQ(r->cars[5].status, 127);
    EXPECT_EQ(r->cars[0].status, 0x7E);
    EXPECT_EQ(r->cars[0].pitState, 1);
    EXPECT_EQ(r->teamPitEntry[0], 0);
    EXPECT_EQ(r->retiredCount, 1);
    EXPECT_EQ(r->cars[5].soundZone, 0);
  });
}

// A listener for a player without a set (the race set-up never reached the module, as
// on a disc without the race's sound banks) is refused every frame but said once per
// player a session; a new session says it again.
TEST(SoundWorkers, AListenerWithoutAPlayerSetIsSaidOnceASession) {
  testing::internal::CaptureStdout();
  RunWithSounds([](snd_Interface* s) {
    s->Init();
    snd_Listener listener{};
    for (int session = 0; session < 2; ++session) {
      s->StartQuickRace(Settings(), snd_RaceSetup{}, 1, 0);
      for (int frame = 0; frame < 5; ++frame) {
        for (int player : {1, 7}) {
          listener.player = player;
          s->SetListener(listener);
        }
        Sync(s);
      }
      EXPECT_EQ(SndRace_Get()->followed[1], -1);
    }
  });
  const std::string out = testing::internal::GetCapturedStdout();
  for (int player : {1, 7}) {
    const std::string line = "listener for player " + std::to_string(player) + " without a player set ignored";
    int said = 0;
    for (std::size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++said;
    EXPECT_EQ(said, 2) << line;
  }
}

// Screens: the garage under the timing screen changes nothing but its flag; pause and
// resume act once; a repeated rain level adds no history entry.
TEST(SoundWorkers, ScreensPauseAndWeatherHistory) {
  RunWithSounds([](snd_Interface* s) {
    s->Init();
    s->StartSingleRace(Settings(), snd_RaceSetup{}, 1, 2);
    s->SetTimingScreenActive(1);
    Sync(s);
    EXPECT_EQ(SndSession_Flags().timingScreen, 1);
    EXPECT_NE(SndCmd_HeldLoopVoice(), nullptr);
    EXPECT_EQ(SndCommentary_Suspended(), 1);
    SndVoice* held = SndCmd_HeldLoopVoice();
    s->SetGarageActive(1);
    Sync(s);
    EXPECT_EQ(SndSession_Flags().garage, 1);
    EXPECT_EQ(SndCmd_HeldLoopVoice(), held);
    s->SetTimingScreenActive(0);
    Sync(s);
    EXPECT_EQ(SndCmd_HeldLoopVoice(), nullptr);
    EXPECT_EQ(SndRace_Get()->otherCarsMuted, 1);
    s->ReportPitLaneExit(4);
    Sync(s);
    EXPECT_EQ(SndRace_Get()->otherCarsMuted, 0);

    const int sessions = SndSession_Flags().sessionCount;
    s->SetPaused(1, 0);
    s->SetPaused(1, 0);
    EXPECT_EQ(SndSession_Flags().paused, 1);
    EXPECT_EQ(sceSdGetParam(SD_VP_PITCH | 0), 0) << "voices paused";
    s->SetPaused(0, 0);
    s->SetPaused(0, 0);
    EXPECT_EQ(SndSession_Flags().paused, 0);
    EXPECT_EQ(SndSession_Flags().sessionCount, sessions);

    const int levels[] = {0, 0, 3, 3, 5, 1};
    for (int level : levels) s->SetRainLevel(level);
    Sync(s);
    EXPECT_EQ(SndWeather_Entries(), 4);
    EXPECT_EQ(SndWeather_FirstLevel(), 0);
    EXPECT_EQ(SndWeather_Level(), 1);
    EXPECT_TRUE(SndWeather_ChangedFromZero());
    EXPECT_TRUE(SndWeather_ChangedFromWet());
    EXPECT_TRUE(SndWeather_JustTurnedDry());
    EXPECT_FALSE(SndWeather_JustTurnedWet());
    s->RestartRace();
    Sync(s);
    EXPECT_EQ(SndWeather_Entries(), 1) << "the restart starts the history again at its first level";
    EXPECT_EQ(SndWeather_Level(), 0);
  });
}

// The volume commands: percent to the core-1 master, the effects factor in 1024ths, the
// fade level against the master; speaker mode 3 silences core 1.
TEST(SoundWorkers, VolumesAndSpeakerModes) {
  RunWithSounds([](snd_Interface* s) {
    s->Init();
    s->SetMasterVolume(50);
    EXPECT_EQ(sceSdGetParam(SD_P_MVOLL | SD_CORE_1), 50 * 0x3FFF / 100);
    s->SetEffectsVolume(75);
    EXPECT_EQ(SndSpu_EffectsFactor(), 768);
    s->SetFadeLevel(50);
    Sync(s);
    EXPECT_EQ(sceSdGetParam(SD_P_MVOLL | SD_CORE_1), 50 * (50 * 0x3FFF / 100) / 100);
    snd_Settings quiet = Settings();
    quiet.speakerMode = 3;
    s->AddCommand(snd::kSetSettings, &quiet, sizeof quiet);
    s->SendNow();
    EXPECT_EQ(sceSdGetParam(SD_P_MVOLL | SD_CORE_1), 0);
    EXPECT_EQ(sceSdGetParam(SD_P_MVOLL | SD_CORE_0), 0x3FFF);
    snd_Settings swapped = Settings();
    swapped.speakerMode = 1;
    s->AddCommand(snd::kSetSettings, &swapped, sizeof swapped);
    s->SendNow();
    EXPECT_EQ(SndSpu_PanLaw(), 1);
    EXPECT_EQ(sceSdGetParam(SD_P_MVOLL | SD_CORE_1), 0x3FFF);
  });
}

namespace {

// What the module made of a Japanese demo race's messages, sent with the replay flag set
// or not: the race-state record's figures, the calls of the commentary's race-event slots
// and whether the music still plays after the player finished.
struct Heard {
  int raceStarted = 0, musicAfterStart = 0, gridPosition = -1, startLights = 0, intro = 0, position = -1, status = 0,
      damage = 0, rules = 0, contact = 0, contactCopied = 0, retired = 0, playerFinished = 0, musicBeforeFinish = 0,
      musicAfterFinish = 0, ended = 0;
};

Heard HearRace(int replay) {
  Heard h;
  RunWithSounds([&h, replay](snd_Interface* s) {
    s->SetRegion(2);
    s->Init();
    const snd_Settings settings = Settings();
    snd_RaceSetup setup{};
    setup.laps = 5;
    s->StartSession(snd::kStartDemoRace, &settings, &setup, 3, 0);
    for (int c = 0; c < 4; ++c) s->CallInt(snd::kClaimCar, c);
    Sync(s);
    const auto slot = [](int k) { return SndCommentary_SlotCalls(k); };
    const int lights0 = slot(4), intro0 = slot(0), damage0 = slot(17), rules0 = slot(13), contact0 = slot(14);
    s->SetReplayActive(replay);
    s->StartRace(0);
    Sync(s);
    host::ConsumeTime(100'000'000);
    h.musicAfterStart = SndMusic_PlayingTrack() >= 0;
    s->ReportGridPosition(3, 2);
    s->ReportStartLights(1);
    s->SignalIntroStart();
    s->ReportPosition(3, 1);
    s->ReportCarStatus(3, 2);
    s->ReportCarDamage(3, 0);
    s->ReportRulesEvent(3, 2, 0);
    snd_ContactReport contact{};
    contact.car = 3;
    contact.kind = 3;
    contact.strength = 40;
    s->ReportCarContact(contact);
    s->ReportRetired(3);
    Sync(s);
    // The music playing (in either case) when the player finishes.
    s->StartMusic(1, 0);
    host::ConsumeTime(100'000'000);
    h.musicBeforeFinish = SndMusic_PlayingTrack() >= 0;
    s->ReportPlayerFinished(0);
    snd_Results results{};
    for (int i = 0; i < 22; ++i) results.order[i] = i < 4 ? i : -1;
    s->ReportResults(results);
    Sync(s);
    host::ConsumeTime(100'000'000);
    const SndRaceState* r = SndRace_Get();
    h.raceStarted = r->raceStarted;
    h.gridPosition = r->cars[3].gridPosition;
    h.startLights = slot(4) - lights0;
    h.intro = slot(0) - intro0;
    h.position = r->cars[3].position;
    h.status = r->cars[3].status;
    h.damage = slot(17) - damage0;
    h.rules = slot(13) - rules0;
    h.contact = slot(14) - contact0;
    h.contactCopied = r->cars[3].contact.strength == 40;
    h.retired = r->retiredCount;
    h.playerFinished = r->playerFinished;
    h.musicAfterFinish = SndMusic_PlayingTrack() >= 0;
    h.ended = SndRace_Ended();
  });
  return h;
}

}  // namespace

// A replay silences only the events it shows again (positions, status, damage, rules
// events and the contact's speech) and the regional music's start and stop; the race
// start, the grid, the start lights, the introductions, retirements, a player's finish
// and the results reach the module as at any other time.
TEST(SoundWorkers, AReplaySilencesOnlyTheRepeatedEventsAndTheRegionalMusic) {
  const Heard live = HearRace(0);
  const Heard replay = HearRace(1);
  struct Row {
    const char* what;
    int Heard::*field;
    int live, replay;
  };
  const Row rows[] = {
      {"race started", &Heard::raceStarted, 1, 1},
      {"the music after the start", &Heard::musicAfterStart, 1, 0},
      {"grid position", &Heard::gridPosition, 2, 2},
      {"start lights' slot", &Heard::startLights, 1, 1},
      {"introduction's slot", &Heard::intro, 1, 1},
      {"position (the grid's in a replay)", &Heard::position, 1, 2},
      {"status", &Heard::status, 2, 127},
      {"damage's slot", &Heard::damage, 1, 0},
      {"rules event's slot", &Heard::rules, 1, 0},
      {"contact's slot", &Heard::contact, 1, 0},
      {"contact record", &Heard::contactCopied, 1, 1},
      {"retired", &Heard::retired, 1, 1},
      {"player finished", &Heard::playerFinished, 1, 1},
      {"the music before the finish", &Heard::musicBeforeFinish, 1, 1},
      {"the music after the finish", &Heard::musicAfterFinish, 0, 1},
      {"race ended", &Heard::ended, 1, 1},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(live.*row.field, row.live) << row.what << ", no replay";
    EXPECT_EQ(replay.*row.field, row.replay) << row.what << ", in a replay";
  }
}
