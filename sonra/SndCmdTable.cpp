#include "sonra/SndCmdTable.h"

#include "sonra/SndCmd.h"
#include "sonra/SndEffects.h"
#include "sonra/SndRegion.h"
#include "sonra/snd_Protocol.h"

namespace {

using Payload = const std::int32_t*;

// The stub of a command without a worker, and of the commands that do nothing (0, 23,
// 48, 52, 56, 57, 65, 70, the batch numbers 74 and 75 and the status numbers 98 and 99).
void Nothing(Payload) {}

}  // namespace

SndCmdStub SndCmdTable[kSndCmdCount] = {
    /* 0 */ Nothing,
    /* 1 */ [](Payload) { SndCmd_Init(); },
    /* 2 SetLanguage */ Nothing,
    /* 3 ResetSession */ Nothing,
    /* 4 RestartRace */ Nothing,
    /* 5 */ [](Payload) { SndCmd_Shutdown(); },
    /* 6 */ [](Payload p) { SndCmd_SetRegion(p[0]); },
    /* 7 SetSettings */ Nothing,
    /* 8 SetRaceSetup */ Nothing,
    /* 9 SetRadioEnabled */ Nothing,
    /* 10 SetCommentaryEnabled */ Nothing,
    /* 11 SetMusicVolume */ Nothing,
    /* 12 SetMasterVolume */ Nothing,
    /* 13 SetEffectsVolume */ Nothing,
    /* 14 SetTrackInfo */ Nothing,
    /* 15 SetCarInfo */ Nothing,
    /* 16 SetCarParam */ Nothing,
    /* 17 SetTrack */ Nothing,
    /* 18 SetRainLevel */ Nothing,
    /* 19 SetGameTime */ Nothing,
    /* 20 SetSessionTimer */ Nothing,
    /* 21 SetFadeLevel */ Nothing,
    /* 22 SetEffectsScale */ Nothing,
    /* 23 */ Nothing,
    /* 24 EnterFrontEnd */ Nothing,
    /* 25 StartTimeAttack */ Nothing,
    /* 26 StartSingleRace */ Nothing,
    /* 27 StartWeekendRace */ Nothing,
    /* 28 StartPractice */ Nothing,
    /* 29 StartChampionshipRace */ Nothing,
    /* 30 StartQuickRace */ Nothing,
    /* 31 StartSplitScreen */ Nothing,
    /* 32 StartFreeDrive */ Nothing,
    /* 33 SetReplayActive */ Nothing,
    /* 34 HoldSpeechOnResume */ Nothing,
    /* 35 SetPresentationView */ Nothing,
    /* 36 SetTimingScreenActive */ Nothing,
    /* 37 SetGarageActive */ Nothing,
    /* 38 StartMusic */ Nothing,
    /* 39 SetMusicOn */ Nothing,
    /* 40 SelectMusicTrack */ Nothing,
    /* 41 StartQualifying */ Nothing,
    /* 42 StartDemoRace */ Nothing,
    /* 43 StartCarSounds */ Nothing,
    /* 44 StopCarSounds */ Nothing,
    /* 45 StopRaceSound */ Nothing,
    /* 46 ReportStartLights */ Nothing,
    /* 47 SignalIntro47 */ Nothing,
    /* 48 */ Nothing,
    /* 49 SignalIntro49 */ Nothing,
    /* 50 SignalIntroStart */ Nothing,
    /* 51 SignalGridStart */ Nothing,
    /* 52 */ Nothing,
    /* 53 StartRace */ Nothing,
    /* 54 ReportResults */ Nothing,
    /* 55 ShowClassification */ Nothing,
    /* 56 */ Nothing,
    /* 57 */ Nothing,
    /* 58 PlayCheer */ Nothing,
    /* 59 ReportPlayerFinished */ Nothing,
    /* 60 ClaimCar */ Nothing,
    /* 61 ReleaseCar */ Nothing,
    /* 62 SetListener */ Nothing,
    /* 63 SetCarState */ Nothing,
    /* 64 */ [](Payload) { SndCmd_FrameUpdate(); },
    /* 65 */ Nothing,
    /* 66 */ [](Payload p) { SndFrontEnd_Play(p[0]); },
    /* 67 */ [](Payload p) { SndFrontEnd_PlayHeld(p[0]); },
    /* 68 */ [](Payload) { SndFrontEnd_StopHeld(); },
    /* 69 PushCarEvent */ Nothing,
    /* 70 */ Nothing,
    /* 71 ReportFlag */ Nothing,
    /* 72 Pause */ Nothing,
    /* 73 Resume */ Nothing,
    /* 74 */ Nothing,
    /* 75 */ Nothing,
    /* 76 ReportGridPosition */ Nothing,
    /* 77 ReportPosition */ Nothing,
    /* 78 ReportCarContact */ Nothing,
    /* 79 ReportCarStatus */ Nothing,
    /* 80 ReportCarDamage */ Nothing,
    /* 81 ReportRetired */ Nothing,
    /* 82 SetSoundZone */ Nothing,
    /* 83 ReportRulesEvent */ Nothing,
    /* 84 ReportLapTime */ Nothing,
    /* 85 ReportPitLaneEnter */ Nothing,
    /* 86 ReportPitBoxArrive */ Nothing,
    /* 87 ReportPitLaneExit */ Nothing,
    /* 88 ReportPitStopStart */ Nothing,
    /* 89 ReportPitStopTime */ Nothing,
    /* 90 ReportHudEvent */ Nothing,
    /* 91 SetZoneOverride */ Nothing,
    /* 92 SetSpeechPlayer */ Nothing,
    /* 93 SetSpeechSubject */ Nothing,
    /* 94 RequestSpeech */ Nothing,
    /* 95 StartTimer */ Nothing,
    /* 96 StopTimer */ Nothing,
    /* 97 */
    [](Payload p) { SndCmd_ClearModuleMemory(static_cast<std::uint32_t>(p[0]), static_cast<std::uint32_t>(p[1])); },
    /* 98 */ Nothing,
    /* 99 */ Nothing,
};

int SndCmd_BlockBytes(int command) {
  switch (command) {
    case snd::kSetSettings: return sizeof(snd_Settings);
    case snd::kSetRaceSetup: return sizeof(snd_RaceSetup);
    case snd::kSetTrackInfo: return sizeof(snd_TrackInfo);
    case snd::kSetCarInfo: return 4 + sizeof(snd_CarInfo);
    case snd::kReportResults: return sizeof(snd_Results);
    case snd::kSetListener: return sizeof(snd_Listener);
    case snd::kSetCarState: return sizeof(snd_CarState);
    case snd::kReportCarContact: return sizeof(snd_ContactReport);
    case snd::kReportRulesEvent: return sizeof(snd_RulesEvent);
    case snd::kReportLapTime: return sizeof(snd_LapReport);
    default: return 0;
  }
}
