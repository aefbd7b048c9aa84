/*
 * Maps each of the 100 command numbers to a stub that unpacks its payload words and calls one
 * worker, and tells the dispatcher how many bytes a block command's record holds. The stubs of
 * Init, Shutdown, region, memory clear and frame update skip the start gate; every other working
 * stub runs its worker only when Up() agrees. Up() refuses until SndCmd_Started reports a started
 * module, and it prints a line only at the first refusal. Block commands reinterpret the payload
 * pointer as their record type. SndCmd_BlockBytes gives the size of that record, so a record must
 * carry at least that many bytes before its stub reads it.
 */
#include "sonra/SndCmdTable.h"

#include "platform/iop/iopkernel.h"
#include "sonra/SndCmd.h"
#include "sonra/SndEffects.h"
#include "sonra/SndRegion.h"
#include "sonra/SndSettings.h"
#include "sonra/snd_Protocol.h"

namespace {

using Payload = const std::int32_t*;

// The stub of the commands that do nothing (0, 23, 48, 52, 56, 57, 65, 70, the batch
// numbers 74 and 75 and the status numbers 98 and 99).
void Nothing(Payload) {}

// Until an Init has started the module, no command but Init, the region, the memory
// clear and Shutdown runs: the first refusal prints a line.
bool Up() {
  // Once the module has started, this returns at once and never reaches the notice.
  if (SndCmd_Started()) return true;
  // s_Said is never cleared, so the notice prints at most once in the program's life. Any refusal
  // after the first one is silent, even if the module stops and refuses again later.
  static int s_Said = 0;
  if (!s_Said) iop::printf("sonra: the module has not started (no Init yet); commands are refused\n");
  s_Said = 1;
  return false;
}

// Shared by the one-driver session starts. p[0] is the driver, and -1 fills driver2 because only
// the split-screen start (command 31) reads a second payload word.
void Start(int command, Payload p) {
  // The worker gets the snd:: start constant that the table entry passes in, not the raw command
  // number.
  if (Up()) SndCmd_StartSession(command, p[0], -1);
}

}  // namespace

SndCmdStub SndCmdTable[kSndCmdCount] = {
    /* 0 */ Nothing,
    /* 1 */ [](Payload) { SndCmd_Init(); },
    /* 2 */ [](Payload p) { if (Up()) SndCmd_SetLanguage(p[0]); },
    /* 3 */ [](Payload) { if (Up()) SndCmd_ResetSession(); },
    /* 4 */ [](Payload) { if (Up()) SndCmd_RestartRace(); },
    /* 5 */ [](Payload) { SndCmd_Shutdown(); },
    /* 6 */ [](Payload p) { SndCmd_SetRegion(p[0]); },
    /* 7 */ [](Payload p) { if (Up()) SndCmd_SetSettings(reinterpret_cast<const snd_Settings*>(p)); },
    /* 8 */ [](Payload p) { if (Up()) SndCmd_SetRaceSetup(reinterpret_cast<const snd_RaceSetup*>(p)); },
    /* 9 */ [](Payload p) { if (Up()) SndCmd_SetRadioEnabled(p[0]); },
    /* 10 */ [](Payload p) { if (Up()) SndCmd_SetCommentaryEnabled(p[0]); },
    /* 11 */ [](Payload p) { if (Up()) SndCmd_SetMusicVolume(p[0]); },
    /* 12 */ [](Payload p) { if (Up()) SndCmd_SetMasterVolume(p[0]); },
    /* 13 */ [](Payload p) { if (Up()) SndCmd_SetEffectsVolume(p[0]); },
    /* 14 */ [](Payload p) { if (Up()) SndCmd_SetTrackInfo(reinterpret_cast<const snd_TrackInfo*>(p)); },
    /* 15 */ [](Payload p) { if (Up()) SndCmd_SetCarInfo(p[0], p + 1); },
    /* 16 */ [](Payload p) { if (Up()) SndCmd_SetCarParam(p[0], p[1]); },
    /* 17 */ [](Payload p) { if (Up()) SndCmd_SetTrack(p[0]); },
    /* 18 */ [](Payload p) { if (Up()) SndCmd_SetRainLevel(p[0]); },
    /* 19 */ [](Payload p) { if (Up()) SndCmd_SetGameTime(p[0]); },
    /* 20 */ [](Payload p) { if (Up()) SndCmd_SetSessionTimer(p[0]); },
    /* 21 */ [](Payload p) { if (Up()) SndCmd_SetFadeLevel(p[0]); },
    /* 22 */ [](Payload p) { if (Up()) SndCmd_SetEffectsScale(p[0]); },
    /* 23 */ Nothing,
    /* 24 */ [](Payload) { if (Up()) SndCmd_EnterFrontEnd(); },
    /* 25 */ [](Payload p) { Start(snd::kStartTimeAttack, p); },
    /* 26 */ [](Payload p) { Start(snd::kStartSingleRace, p); },
    /* 27 */ [](Payload p) { Start(snd::kStartWeekendRace, p); },
    /* 28 */ [](Payload p) { Start(snd::kStartPractice, p); },
    /* 29 */ [](Payload p) { Start(snd::kStartChampionshipRace, p); },
    /* 30 */ [](Payload p) { Start(snd::kStartQuickRace, p); },
    /* 31 */ [](Payload p) { if (Up()) SndCmd_StartSession(snd::kStartSplitScreen, p[0], p[1]); },
    /* 32 */ [](Payload p) { Start(snd::kStartFreeDrive, p); },
    /* 33 */ [](Payload p) { if (Up()) SndCmd_SetReplayActive(p[0]); },
    /* 34 */ [](Payload) { if (Up()) SndCmd_HoldSpeechOnResume(); },
    /* 35 */ [](Payload p) { if (Up()) SndCmd_SetPresentationView(p[0]); },
    /* 36 */ [](Payload p) { if (Up()) SndCmd_SetTimingScreenActive(p[0]); },
    /* 37 */ [](Payload p) { if (Up()) SndCmd_SetGarageActive(p[0]); },
    /* 38 */ [](Payload p) { if (Up()) SndCmd_StartMusic(p[0], p[1]); },
    /* 39 */ [](Payload p) { if (Up()) SndCmd_SetMusicOn(p[0]); },
    /* 40 */ [](Payload p) { if (Up()) SndCmd_SelectMusicTrack(p[0]); },
    /* 41 */ [](Payload p) { Start(snd::kStartQualifying, p); },
    /* 42 */ [](Payload p) { Start(snd::kStartDemoRace, p); },
    /* 43 */ [](Payload) { if (Up()) SndCmd_StartCarSounds(); },
    /* 44 */ [](Payload) { if (Up()) SndCmd_StopCarSounds(); },
    /* 45 */ [](Payload) { if (Up()) SndCmd_StopRaceSound(); },
    /* 46 */ [](Payload p) { if (Up()) SndCmd_ReportStartLights(p[0]); },
    /* 47 */ [](Payload) { if (Up()) SndCmd_SignalIntro(snd::kSignalIntro47); },
    /* 48 */ Nothing,
    /* 49 */ [](Payload) { if (Up()) SndCmd_SignalIntro(snd::kSignalIntro49); },
    /* 50 */ [](Payload) { if (Up()) SndCmd_SignalIntro(snd::kSignalIntroStart); },
    /* 51 */ [](Payload) { if (Up()) SndCmd_SignalIntro(snd::kSignalGridStart); },
    /* 52 */ Nothing,
    /* 53 */ [](Payload) { if (Up()) SndCmd_StartRace(); },
    /* 54 */ [](Payload p) { if (Up()) SndCmd_ReportResults(reinterpret_cast<const snd_Results*>(p)); },
    /* 55 */ [](Payload) { if (Up()) SndCmd_ShowClassification(); },
    /* 56 */ Nothing,
    /* 57 */ Nothing,
    /* 58 */ [](Payload) { if (Up()) SndCmd_PlayCheer(); },
    /* 59 */ [](Payload p) { if (Up()) SndCmd_ReportPlayerFinished(p[0]); },
    /* 60 */ [](Payload p) { if (Up()) SndCmd_ClaimCar(p[0]); },
    /* 61 */ [](Payload p) { if (Up()) SndCmd_ReleaseCar(p[0]); },
    /* 62 */ [](Payload p) { if (Up()) SndCmd_SetListener(reinterpret_cast<const snd_Listener*>(p)); },
    /* 63 */ [](Payload p) { if (Up()) SndCmd_SetCarState(reinterpret_cast<const snd_CarState*>(p)); },
    /* 64 */ [](Payload) { if (SndCmd_Started()) SndCmd_FrameUpdate(); },
    /* 65 */ Nothing,
    /* 66 */ [](Payload p) { if (Up()) SndFrontEnd_Play(p[0]); },
    /* 67 */ [](Payload p) { if (Up()) SndFrontEnd_PlayHeld(p[0]); },
    /* 68 */ [](Payload) { if (Up()) SndFrontEnd_StopHeld(); },
    /* 69 */
    [](Payload p) {
      // One payload word packs the car, the kind and the parameter. Each field is masked out of
      // the same word but not shifted, so the worker receives each value at its bit position
      // within the word.
      if (Up())
        SndCmd_PushCarEvent(p[0] & snd::kCarEventCarMask, p[0] & snd::kCarEventKindMask,
                            p[0] & snd::kCarEventParameterMask);
    },
    /* 70 */ Nothing,
    /* 71 */ [](Payload p) { if (Up()) SndCmd_ReportFlag(p[0]); },
    /* 72 */ [](Payload) { if (Up()) SndCmd_Pause(); },
    /* 73 */ [](Payload p) { if (Up()) SndCmd_Resume(p[0]); },
    /* 74 */ Nothing,
    /* 75 */ Nothing,
    /* 76 */ [](Payload p) { if (Up()) SndCmd_ReportGridPosition(p[0], p[1]); },
    /* 77 */ [](Payload p) { if (Up()) SndCmd_ReportPosition(p[0], p[1]); },
    /* 78 */ [](Payload p) { if (Up()) SndCmd_ReportCarContact(reinterpret_cast<const snd_ContactReport*>(p)); },
    /* 79 */ [](Payload p) { if (Up()) SndCmd_ReportCarStatus(p[0], p[1]); },
    /* 80 */ [](Payload p) { if (Up()) SndCmd_ReportCarDamage(p[0], p[1]); },
    /* 81 */ [](Payload p) { if (Up()) SndCmd_ReportRetired(p[0]); },
    /* 82 */ [](Payload p) { if (Up()) SndCmd_SetSoundZone(p[0], p[1]); },
    /* 83 */ [](Payload p) { if (Up()) SndCmd_ReportRulesEvent(reinterpret_cast<const snd_RulesEvent*>(p)); },
    /* 84 */ [](Payload p) { if (Up()) SndCmd_ReportLapTime(reinterpret_cast<const snd_LapReport*>(p)); },
    /* 85 */ [](Payload p) { if (Up()) SndCmd_ReportPitLaneEnter(p[0], p[1]); },
    /* 86 */ [](Payload p) { if (Up()) SndCmd_ReportPitBoxArrive(p[0]); },
    /* 87 */ [](Payload p) { if (Up()) SndCmd_ReportPitLaneExit(p[0]); },
    /* 88 */ [](Payload p) { if (Up()) SndCmd_ReportPitStopStart(p[0]); },
    /* 89 */ [](Payload p) { if (Up()) SndCmd_ReportPitStopTime(p[0], p[1]); },
    /* 90 */ [](Payload p) { if (Up()) SndCmd_ReportHudEvent(p[0], p[1]); },
    /* 91 */ [](Payload p) { if (Up()) SndCmd_SetZoneOverride(p[0]); },
    /* 92 */ [](Payload p) { if (Up()) SndCmd_SetSpeechPlayer(p[0]); },
    /* 93 */ [](Payload p) { if (Up()) SndCmd_SetSpeechSubject(p[0]); },
    /* 94 */ [](Payload p) { if (Up()) SndCmd_RequestSpeech(p[0]); },
    /* 95 */ [](Payload) { if (Up()) SndCmd_StartTimer(); },
    /* 96 */ [](Payload) { if (Up()) SndCmd_StopTimer(); },
    /* 97 */
    [](Payload p) { SndCmd_ClearModuleMemory(static_cast<std::uint32_t>(p[0]), static_cast<std::uint32_t>(p[1])); },
    /* 98 */ Nothing,
    /* 99 */ Nothing,
};

// Returns the size of the record that a block command's stub reads through its cast pointer.
// Commands whose stubs read only p[0] and p[1] return 0, because those two words are read whatever
// the record's size.
int SndCmd_BlockBytes(int command) {
  switch (command) {
    case snd::kSetSettings: return sizeof(snd_Settings);
    case snd::kSetRaceSetup: return sizeof(snd_RaceSetup);
    case snd::kSetTrackInfo: return sizeof(snd_TrackInfo);
    // Stub 15 reads the car number from the first word and passes p + 1 as the info. The record is
    // therefore one 4-byte word longer than snd_CarInfo.
    case snd::kSetCarInfo: return 4 + sizeof(snd_CarInfo);
    case snd::kReportResults: return sizeof(snd_Results);
    case snd::kSetListener: return sizeof(snd_Listener);
    case snd::kSetCarState: return sizeof(snd_CarState);
    case snd::kReportCarContact: return sizeof(snd_ContactReport);
    case snd::kReportRulesEvent: return sizeof(snd_RulesEvent);
    case snd::kReportLapTime: return sizeof(snd_LapReport);
    // Every command not listed gets 0, and so does any number outside the table. Adding a new
    // block command to the table without a case here would report 0 for a record its stub reads in
    // full.
    default: return 0;
  }
}
