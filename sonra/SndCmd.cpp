/*
 * Handles the module's commands by calling the other sound modules in order: start-up and
 * shutdown, language, sessions, the per-frame update, car sounds, screens that mute the race,
 * pause, music and the timer claim. File state holds the start count and the frame routine chosen
 * at session start, which SndCmd_FrameUpdate calls. It also holds the effect voice set shared by
 * player sets and effects, the held loop voice used by the timing and garage screens, and the
 * session flags. Only a successful Init brings the hardware up, and SndCmd_ResetData puts every
 * module back to its fresh state.
 */
#include "sonra/SndCmd.h"

#include <cstring>

#include "platform/iop/iopkernel.h"
#include "platform/libsd/libsd.h"
#include "platform/mem/ConsoleMemory.h"
#include "sonra/SndCdStream.h"
#include "sonra/SndEffects.h"
#include "sonra/SndModule.h"
#include "sonra/SndMusic.h"
#include "sonra/SndPlayerSet.h"
#include "sonra/SndRaceState.h"
#include "sonra/SndRegion.h"
#include "sonra/SndSettings.h"
#include "sonra/SndSpu.h"
#include "sonra/SndSpuMem.h"
#include "sonra/SndStream.h"
#include "sonra/SndStreamClaim.h"
#include "sonra/SndVoice.h"
#include "sonra/SndWeather.h"
#include "sonra/commentary/SndCommentary.h"
#include "sonra/engine/SndEngine.h"

namespace {

// Stays 0 while the sound library refuses to start; after the first success it counts every Init
// call.
int g_InitCount = 0;
int g_Started = 0;
int g_Language = -1;
// Null means SndCmd_FrameUpdate does nothing, as between ResetSession and StartSession.
SndFrameRoutine g_FrameRoutine = nullptr;
SndVoiceSet* g_EffectVoices = nullptr;
// Null when no held loop is playing, so StartHeldLoop never starts a second one.
SndVoice* g_HeldLoop = nullptr;
SndSessionFlags g_Flags = {};
// -1 means no stream claim is held.
int g_TimerToken = -1;

constexpr int kEffectVoices = 22;
constexpr int kHeldLoopBank = 55;

SndRaceState& Race() { return *SndRace_Get(); }

bool AmericaQuickRace() { return SndRegion_Get() == 1 && Race().mode == kSndModeQuickRace; }

void DestroyPlayerSets() {
  // The slot is taken by reference so it is nulled after its set is destroyed.
  for (SndPlayerSet*& set : Race().players) {
    SndPlayerSet_Destroy(set);
    set = nullptr;
  }
}

void StartHeldLoop() {
  if (g_HeldLoop == nullptr) g_HeldLoop = SndEffects_Play(kHeldLoopBank, 0x3FFF, 0x3FFF);
  SndSpu_CommitSwitches();
}

void StopHeldLoop() {
  if (g_HeldLoop != nullptr) SndVoice_Stop(g_HeldLoop);
  g_HeldLoop = nullptr;
  SndSpu_CommitSwitches();
}

// Player sets for one player (4 other-car slots, reverb) or two (3 each, no reverb).
void MakePlayers(int players, int driver, int driver2) {
  SndRaceState& r = Race();
  // One player gets 4 other-car slots and reverb, and two players get 3 slots each with reverb
  // off. Each branch resets the race state before writing the drivers into it.
  if (players == 1) {
    SndReverb_SetPlayers(1);
    SndRaceState_Reset(&r);
    r.driver[0] = driver;
    r.driver[1] = -1;
    SndEngine_Start(1, driver);
    r.players[0] = SndPlayerSet_Create(0, 4, g_EffectVoices, kSndEngineChannel);
    r.players[1] = nullptr;
  } else {
    SndReverb_SetPlayers(0);
    SndRaceState_Reset(&r);
    r.driver[0] = driver;
    r.driver[1] = driver2;
    SndEngine_Start(2, driver);
    r.players[0] = SndPlayerSet_Create(0, 3, g_EffectVoices, kSndEngineChannel);
    r.players[1] = SndPlayerSet_Create(1, 3, g_EffectVoices, kSndEngineChannel);
  }
}

void MusicOn() {
  SndMusic_SetEnabled(1);
  SndSettings_SetMusic(1);
}
void MusicOff() {
  SndMusic_SetEnabled(0);
  SndSettings_SetMusic(0);
}
void SpeechOff() {
  SndCommentary_SetCommentarySwitch(0);
  SndCommentary_SetRadioSwitch(0);
}

}  // namespace

// ---- Start-up and teardown ----

void SndCmd_Init() {
  // Only the first successful call starts anything; a failed call returns before the count rises.
  if (g_InitCount == 0) {
    // mend: a sound library that will not start left the module half-started, and every
    // later command ran against it; now nothing but Init runs until one succeeds (the
    // count stays 0, so Init may be sent again).
    if (sceSdInit(SD_INIT_COLD) != 0) {
      iop::printf("sonra: the sound library did not start\n");
      return;
    }
    // Master 1 is held at 0 while the mixer, effects, reverb and banks are set up, and it is
    // raised to 0x3FFF once the banks are loaded.
    SndSpu_SetMaster(0, 0x3FFF, 0x3FFF);
    SndSpu_SetMaster(1, 0, 0);
    SndSpu_InitMixer();
    SndSpu_ResetSwitches();
    SndSpu_InitEffects();
    SndReverb_SetPreset();
    SndBank_LoadAll();
    SndSpu_SetMaster(1, 0x3FFF, 0x3FFF);
    SndRaceState_Init(SndRace_Get());
    // The voice set is made and handed to the effects before any session creates player sets on
    // it.
    g_EffectVoices = SndVoiceSet_Create(kEffectVoices);
    SndEffects_SetVoiceSet(g_EffectVoices);
    SndCdStream_Open(0x10);
    SndMusic_LocateTracks();
    SndSettings_Apply();
    SndRace_Get()->mode = kSndModeFrontEnd;
    SndSettings_ApplyMaster();
    g_Started = 1;
  }
  ++g_InitCount;
}

void SndCmd_SetLanguage(int language) {
  // Only the first language is taken; later calls change nothing.
  if (g_Language >= 0) return;
  SndCommentary_Init(language);
  Race().language = language;
  g_Language = language;
}

// Master 1 is muted first. The effects drop the voice set before it is destroyed, and the banks
// are freed last. The start count is left as it stands.
void SndCmd_Shutdown() {
  SndRpc_SetQuit();
  SndSpu_SetMaster(1, 0, 0);
  SndMusic_Stop();
  SndCdStream_Close();
  SndEffects_ClearVoiceSet();
  SndVoiceSet_Destroy(g_EffectVoices);
  g_EffectVoices = nullptr;
  SndBank_FreeAll();
}

void SndCmd_ClearModuleMemory(std::uint32_t address, std::uint32_t length) {
  // mend: the range comes from the other processor; one that does not lie inside the I/O
  // processor's memory is refused rather than written.
  void* p = host::IopPointer(address, length);
  // An address range outside I/O-processor memory is printed and nothing is written.
  if (p == nullptr) {
    iop::printf("sonra: memory clear of %u bytes at 0x%x is outside I/O-processor memory\n", length, address);
    return;
  }
  std::memset(p, 0, length);
}

// ---- Sessions ----

void SndMusic_RegionRule(int flag) {
  const int region = SndRegion_Get();
  const int mode = Race().mode;
  // Music is started or stopped only in region 1 quick races and region 2 demo races; in every
  // other case this call does nothing.
  if (!((region == 1 && mode == kSndModeQuickRace) || (region == 2 && mode == kSndModeDemoRace))) return;
  if (flag)
    SndMusic_Play();
  else
    SndMusic_Stop();
}

void SndCmd_ResetSession() {
  SndCommentary_Reset();
  SndCommentary_SetVariable(4, Race().track);
  SndMusic_RegionRule(0);
  SndMusic_SetEnabled(0);
  // Player sets are destroyed before the voice set's voices are released. The held loop pointer is
  // dropped with them, so the next timing or garage screen starts a new loop.
  DestroyPlayerSets();
  SndVoiceSet_ReleaseAll(g_EffectVoices);
  g_HeldLoop = nullptr;
  SndEngine_Stop();
  g_Flags.timingScreen = g_Flags.garage = g_Flags.holdSpeech = 0;
  SndRace_SetEnded(0);
  SndRaceState_Init(SndRace_Get());
  SndWeather_Reset();
  SndSpu_ClearEffectSends();
  SndSpu_CommitSwitches();
  if (SndCdStream_IsBusy()) SndCdStream_Stop();
  // The frame routine stays null until StartSession picks one, and sessionCount counts every
  // reset.
  g_FrameRoutine = nullptr;
  ++g_Flags.sessionCount;
}

void SndCmd_RestartRace() {
  SndCommentary_ResetForRestart();
  SndRaceState_Reset(SndRace_Get());
  SndVoiceSet_ReleaseAll(g_EffectVoices);
  g_HeldLoop = nullptr;
  // The first weather level is read before the reset clears it and is set again afterwards when it
  // is 0 or more.
  const int first = SndWeather_FirstLevel();
  SndWeather_Reset();
  if (first >= 0) SndWeather_SetLevel(first);
  SndSpu_CommitSwitches();
  SndMusic_RegionRule(0);
}

void SndCmd_EnterFrontEnd() {
  SndSettings_ApplyMaster();
  SndCmd_ResetSession();
  Race().mode = kSndModeFrontEnd;
}

void SndCmd_StartSession(int command, int driver, int driver2) {
  SndCmd_ResetSession();
  const int region = SndRegion_Get();
  int mode = kSndModeSingleRace;
  SndFrameRoutine routine = SndFrame_RaceFrame;
  // Demo races always use driver 10. Split screen is the only command that makes two players.
  if (command == snd::kStartDemoRace) driver = 10;
  MakePlayers(command == snd::kStartSplitScreen ? 2 : 1, driver, driver2);
  switch (command) {
    case snd::kStartTimeAttack: mode = kSndModeTimeAttack; break;
    case snd::kStartPractice: mode = kSndModePractice; break;
    case snd::kStartSingleRace: mode = kSndModeSingleRace; break;
    case snd::kStartWeekendRace: mode = kSndModeSeasonRace; break;
    case snd::kStartChampionshipRace: mode = kSndModeWeekendRace; break;
    case snd::kStartQualifying: mode = kSndModeQualifying; break;
    case snd::kStartQuickRace:
    case snd::kStartSplitScreen:
    case snd::kStartFreeDrive:
      mode = kSndModeQuickRace;
      // Quick race, split screen and free drive begin with FirstRaceFrame, so car sounds start on
      // the first frame.
      routine = SndFrame_FirstRaceFrame;
      break;
    case snd::kStartDemoRace: mode = kSndModeDemoRace; break;
    default: break;
  }
  g_FrameRoutine = routine;
  Race().mode = mode;
  switch (command) {
    case snd::kStartTimeAttack:
    case snd::kStartPractice:
      SndCommentary_SetState(0);
      MusicOff();
      break;
    case snd::kStartSingleRace:
      SndCmd_SetRadioEnabled(0);
      SndCommentary_SetState(5);
      // savedCommentary is the state SndCmd_SetPresentationView restores when the view ends.
      g_Flags.savedCommentary = 5;
      MusicOff();
      break;
    case snd::kStartWeekendRace:
    case snd::kStartChampionshipRace:
      SndCommentary_SetState(5);
      g_Flags.savedCommentary = 5;
      MusicOff();
      break;
    case snd::kStartQualifying:
      SndCommentary_SetState(1);
      MusicOff();
      break;
    case snd::kStartQuickRace:
      // For example, a quick race in region 1 turns commentary and radio off, sets state 0 and
      // turns music on. In region 2 music stays off, and other regions keep commentary at state 4.
      if (region == 1 || region == 2) {
        SndCmd_SetCommentaryEnabled(0);
        SndCmd_SetRadioEnabled(0);
        SndCommentary_SetState(0);
        if (region == 1)
          MusicOn();
        else
          MusicOff();
      } else {
        SndCmd_SetRadioEnabled(0);
        SndCommentary_SetState(4);
        MusicOff();
      }
      break;
    case snd::kStartSplitScreen:
      if (region == 1) {
        SndCmd_SetRadioEnabled(0);
        SndCmd_SetCommentaryEnabled(0);
        SndCommentary_SetState(0);
        MusicOn();
      } else {
        SndCommentary_SetState(0);
        MusicOff();
      }
      break;
    case snd::kStartFreeDrive:
      SndCmd_SetCommentaryEnabled(0);
      SndCmd_SetRadioEnabled(0);
      MusicOff();
      break;
    case snd::kStartDemoRace:
      if (region == 2) {
        SpeechOff();
        SndCommentary_SetState(0);
        g_Flags.savedCommentary = 0;
        MusicOn();
      } else {
        SndCmd_SetCommentaryEnabled(0);
        SndCmd_SetRadioEnabled(0);
        SndCommentary_SetState(6);
        g_Flags.savedCommentary = 6;
        MusicOff();
      }
      break;
    default: break;
  }
}

// ---- Frame ----

void SndCmd_FrameUpdate() {
  if (g_FrameRoutine != nullptr) g_FrameRoutine();
}

void SndFrame_SetRoutine(SndFrameRoutine routine) { g_FrameRoutine = routine; }
SndFrameRoutine SndFrame_Routine() { return g_FrameRoutine; }

void SndFrame_RaceFrame() {
  SndRaceState& r = Race();
  SndRace_UpdateEarlyLate();
  SndCommentary_Frame();
  if (r.players[0] != nullptr) SndPlayerSet_Update(r.players[0], &r);
  if (r.players[1] != nullptr) {
    // When player 0's listener has view kind 1, player 1 is stopped instead of updated. Switches
    // are committed once, after both players.
    if (r.players[0] != nullptr && r.players[0]->listener.viewKind == 1)
      SndPlayerSet_Stop(r.players[1]);
    else
      SndPlayerSet_Update(r.players[1], &r);
  }
  SndSpu_CommitSwitches();
}

void SndFrame_FirstRaceFrame() {
  SndCmd_StartCarSounds();
  SndFrame_RaceFrame();
  // The routine replaces itself, so car sounds start only on the first frame.
  g_FrameRoutine = SndFrame_RaceFrame;
}

// ---- Car sounds ----

void SndCmd_StartCarSounds() {
  SndRaceState& r = Race();
  g_Flags.carSounds = 1;
  if (r.players[0] != nullptr) SndPlayerSet_Start(r.players[0]);
  // Player 1 is not restarted once playerFinished is set.
  if (r.players[1] != nullptr && !r.playerFinished) SndPlayerSet_Start(r.players[1]);
}

void SndCmd_StopCarSounds() {
  for (SndPlayerSet* set : Race().players)
    if (set != nullptr) SndPlayerSet_Stop(set);
  g_Flags.carSounds = 0;
}

void SndCmd_StopRaceSound() {
  for (SndPlayerSet* set : Race().players)
    if (set != nullptr) SndPlayerSet_Stop(set);
  // In region 1 quick races only the music stops and commentary is left alone; otherwise the
  // commentary queue is switched off.
  if (AmericaQuickRace()) {
    MusicOff();
    return;
  }
  SndCommentary_SetQueueOn(0);
  SndCommentary_SetState(0);
}

// ---- Screens that mute the race ----

void SndCmd_SetReplayActive(int on) {
  SndRaceState& r = Race();
  static std::int32_t saved[snd::kCarCount];
  // Repeating the current state returns early, so the saved zones are never overwritten with the
  // zeros written below.
  if (on == r.replay) return;
  if (on == 1) {
    for (int c = 0; c < snd::kCarCount; ++c) {
      saved[c] = r.cars[c].soundZone;
      r.cars[c].soundZone = 0;
    }
    SndCommentary_Suspend();
  } else {
    SndCommentary_Resume(0);
    for (int c = 0; c < snd::kCarCount; ++c) r.cars[c].soundZone = saved[c];
  }
  r.replay = on;
}

void SndCmd_SetTimingScreenActive(int on) {
  g_Flags.timingScreen = on;
  if (on == 1) {
    // The timing screen stops the CD stream, commentary and car sounds and plays the held loop;
    // leaving it reverses this and marks other cars muted.
    if (SndCdStream_IsBusy()) SndCdStream_Stop();
    SndCommentary_Suspend();
    SndCmd_StopCarSounds();
    SndSettings_Apply();
    StartHeldLoop();
  } else {
    SndCommentary_Resume(0);
    StopHeldLoop();
    SndCmd_StartCarSounds();
    Race().otherCarsMuted = 1;
  }
}

void SndCmd_SetGarageActive(int on) {
  g_Flags.garage = on;
  // The garage flag is recorded, but the sound changes are skipped while the timing screen owns
  // them.
  if (g_Flags.timingScreen) return;
  if (on == 1) {
    SndCmd_StopCarSounds();
    SndSettings_Apply();
    StartHeldLoop();
  } else {
    StopHeldLoop();
    SndCmd_StartCarSounds();
  }
}

void SndCmd_SetPresentationView(int on) {
  g_Flags.presentation = on;
  Race().presentation = on;
  if (on == 1) {
    SndCommentary_SetState(2);
  } else {
    // Leaving the view releases every effect voice and restores the commentary state saved at
    // session start.
    SndVoiceSet_ReleaseAll(g_EffectVoices);
    SndCommentary_SetState(g_Flags.savedCommentary);
  }
}

void SndCmd_HoldSpeechOnResume() { g_Flags.holdSpeech = 1; }

void SndCmd_Pause() {
  if (g_Flags.paused) return;
  g_Flags.paused = 1;
  // holdSpeech is cleared here, so a HoldSpeechOnResume only counts when it arrives after the
  // pause.
  g_Flags.holdSpeech = 0;
  SndSpu_PauseVoices();
  SndEngine_SetVolume(0, 0, 0);
  SndEngine_SetVolume(1, 0, 0);
  // In region 1 quick races, commentary and the CD stream are left running.
  if (AmericaQuickRace()) return;
  if (!Race().replay) SndCommentary_Suspend();
  if (SndCdStream_IsBusy()) SndCdStream_Stop();
}

void SndCmd_Resume(int flag) {
  if (!g_Flags.paused) return;
  g_Flags.paused = 0;
  SndEngine_Resume();
  SndSpu_ResumeVoices();
  if (!AmericaQuickRace()) {
    // Any muting screen, a replay, a held speech or a non-zero flag resumes commentary with 0;
    // only with none of them is it 1.
    const bool quiet = Race().replay || g_Flags.timingScreen || g_Flags.garage || g_Flags.holdSpeech || flag != 0;
    SndCommentary_Resume(quiet ? 0 : 1);
  }
  SndSettings_Apply();
  SndCmd_StartCarSounds();
}

// ---- Music ----

static bool RaceRunning() {
  const SndRaceState& r = Race();
  return r.raceStarted && !r.playerFinished && !r.winnerKnown;
}

void SndCmd_StartMusic(int on, int track) {
  if (on) {
    SndMusic_SetEnabled(1);
    SndMusic_SelectTrack(track);
    // The settings store the track the music module reports as selected, read back after the
    // selection.
    SndSettings_SetMusicTrack(SndMusic_SelectedTrack());
    SndMusic_Play();
  } else {
    SndMusic_Stop();
    SndMusic_SetEnabled(0);
  }
}

void SndCmd_SetMusicOn(int on) {
  SndSettings_SetMusic(on);
  SndMusic_SetEnabled(on);
  // A delayed start happens only while the race is running; otherwise enabling just takes effect
  // later.
  if (on == 1 && RaceRunning()) SndMusic_PlayDelayed();
}

void SndCmd_SelectMusicTrack(int track) {
  SndMusic_SelectTrack(track);
  SndSettings_SetMusicTrack(SndMusic_SelectedTrack());
  if (RaceRunning()) SndMusic_Skip();
}

void SndCmd_PlayCheer() {
  SndEffects_Play(46, 0x3FFF, 0x3FFF);
  SndSpu_CommitSwitches();
}

// ---- Timer claim ----

void SndCmd_StartTimer() {
  if (g_TimerToken == -1) {
    // A token of 0 is not stored, so the next call tries again.
    const int token = SndStreamClaim_Force(nullptr);
    if (token != 0) g_TimerToken = token;
  }
}

void SndCmd_StopTimer() {
  SndStreamClaim_Release(g_TimerToken);
  g_TimerToken = -1;
}

// ---- State ----

const SndSessionFlags& SndSession_Flags() { return g_Flags; }
int SndCmd_InitCount() { return g_InitCount; }
int SndCmd_Started() { return g_Started; }
SndVoiceSet* SndCmd_EffectVoices() { return g_EffectVoices; }
SndVoice* SndCmd_HeldLoopVoice() { return g_HeldLoop; }

// Every module's state returns to its start values without any hardware call, so a fresh Init is
// needed afterwards.
void SndCmd_ResetData() {
  g_InitCount = 0;
  g_Started = 0;
  g_Language = -1;
  g_FrameRoutine = nullptr;
  g_EffectVoices = nullptr;
  g_HeldLoop = nullptr;
  g_Flags = {};
  g_TimerToken = -1;
  SndSpu_ResetData();
  SndRegion_ResetData();
  SndStreamClaim_ResetData();
  SndSpuMem_ResetData();
  SndVoice_ResetData();
  SndEffects_ResetData();
  SndStream_ResetData();
  SndCdStream_ResetData();
  SndRaceState_ResetData();
  SndWeather_ResetData();
  SndSettings_ResetData();
  SndMusic_ResetData();
  SndCommentary_ResetData();
  SndEngine_ResetData();
}
