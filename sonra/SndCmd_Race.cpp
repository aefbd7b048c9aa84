// The workers of the cars and the race events: the car records' bookkeeping, the player
// sets' listeners, and the commentary's event slots.
#include "platform/iop/iopkernel.h"
#include "sonra/SndCmd.h"
#include "sonra/SndEffects.h"
#include "sonra/SndMusic.h"
#include "sonra/SndPlayerSet.h"
#include "sonra/SndRaceState.h"
#include "sonra/SndRegion.h"
#include "sonra/SndSpu.h"
#include "sonra/SndWeather.h"
#include "sonra/commentary/SndCommentary.h"

namespace {

SndRaceState& Race() { return *SndRace_Get(); }

// mend: car numbers come from the other processor and indexed the 22 records unchecked;
// one outside 0-21 is refused with a line.
SndCarRecord* Car(int car, const char* what) {
  SndCarRecord* r = SndRace_Car(car);
  if (r == nullptr) iop::printf("sonra: %s for car %d refused\n", what, car);
  return r;
}

bool ValidPosition(int p, const char* what) {
  if (p >= 0 && p < snd::kCarCount) return true;
  iop::printf("sonra: %s with position %d refused\n", what, p);
  return false;
}

// The commentary's race-event slot k.
void Slot(int k, int car = -1, int value = 0, int extra = 0) { SndCommentary_Event(k, car, value, extra); }

// While a replay runs the events it shows again are not heard again: positions, contacts,
// status, damage and rules events do nothing, and the race start and a player's finish
// leave the regional music alone. mend: the race start, the results, a player's finish,
// the start lights, the introductions, the grid positions and the retirements did nothing
// at all during a replay as well, so a race that ended or a car that retired while the
// replay ran stayed unknown to the module (no results speech, a retired car still
// counted); they go on as at any other time.
bool Replay() { return Race().replay != 0; }

}  // namespace

// ---- Cars ----

void SndCmd_ClaimCar(int car) {
  SndCarRecord* r = Car(car, "claim");
  if (r == nullptr || SndCarRecord_IsClaimed(r)) return;
  r->state.carNumber = static_cast<std::uint16_t>(car);
  ++Race().claimChanges;
}

void SndCmd_ReleaseCar(int car) {
  SndCarRecord* r = Car(car, "release");
  if (r == nullptr || !SndCarRecord_IsClaimed(r)) return;
  r->state.carNumber = 0xFFFF;
  ++Race().claimChanges;
}

void SndCmd_SetCarInfo(int car, const std::int32_t* info) {
  if (SndCarRecord* r = Car(car, "car info")) SndCarRecord_SetInfo(r, info);
}

void SndCmd_SetCarParam(int car, int value) {
  if (SndCarRecord* r = Car(car, "car parameter")) SndCarRecord_SetParam(r, value);
}

void SndCmd_SetCarState(const snd_CarState* state) {
  if (state == nullptr) return;
  if (SndCarRecord* r = Car(state->carNumber, "car state")) SndCarState_Apply(r, *state);
}

void SndCmd_SetListener(const snd_Listener* listener) {
  if (listener == nullptr) return;
  const int player = listener->player;
  // mend: a listener for a player whose set does not exist (or a player outside 0-1) is
  // ignored rather than copied through a null set. mend: the refusal was printed at every
  // listener, that is every frame of a race whose set-up never reached the module; it is
  // said once per player a session.
  if (player < 0 || player > 1 || Race().players[player] == nullptr) {
    const std::int32_t bit = player == 0 || player == 1 ? 1 << player : 4;
    if ((Race().listenersRefused & bit) == 0)
      iop::printf("sonra: listener for player %d without a player set ignored\n", player);
    Race().listenersRefused |= bit;
    return;
  }
  Race().players[player]->listener = *listener;
  Race().followed[player] = listener->followedCar;
}

void SndCmd_PushCarEvent(int car, int kind, int parameter) {
  if (car != Race().followed[0]) return;
  if (SndCarRecord* r = Car(car, "car event")) SndCarState_PushEvent(r, kind, parameter);
}

void SndCmd_SetSoundZone(int car, int zone) {
  if (SndCarRecord* r = Car(car, "sound zone")) r->soundZone = zone;
}

void SndCmd_SetZoneOverride(int on) { Race().zoneOverride = on; }

void SndCmd_SetRaceSetup(const snd_RaceSetup* setup) {
  if (setup != nullptr) Race().setup = *setup;
}

void SndCmd_SetTrackInfo(const snd_TrackInfo* info) {
  if (info == nullptr) return;
  Race().trackInfo = *info;
  // mend: the stand count indexes a 26-entry table; a larger one is cut to 26.
  if (Race().trackInfo.standCount > 26) Race().trackInfo.standCount = 26;
  if (Race().trackInfo.standCount < 0) Race().trackInfo.standCount = 0;
}

void SndCmd_SetTrack(int track) {
  Race().track = track;
  SndCommentary_SetVariable(4, track);
}

void SndCmd_SetRainLevel(int level) { SndWeather_SetLevel(level); }

void SndCmd_SetGameTime(int seconds) { SndClock_Set(seconds); }

void SndCmd_SetSessionTimer(int seconds) {
  Race().sessionTimerLength = seconds;
  Race().sessionTimerStart = SndClock_Get();
}

// ---- Race events ----

void SndCmd_StartRace() {
  SndRaceState& r = Race();
  r.raceStarted = 1;
  r.raceStartTime = SndClock_Get();
  if (r.mode == kSndModeQualifying) {
    SndCommentary_PushEvent9();
    r.sessionTimerStart = SndClock_Get();
  }
  if (r.mode == kSndModeTimeAttack || r.mode == kSndModePractice || r.mode == kSndModeQualifying) return;
  if (!SndRace_Ended()) {
    SndEffects_Play(54, 0x3FFF, 0x3FFF);
    SndSpu_CommitSwitches();
  }
  if (!Replay()) SndMusic_RegionRule(1);
}

void SndCmd_ReportResults(const snd_Results* results) {
  if (results == nullptr) return;
  for (int i = 0; i < snd::kCarCount; ++i) Race().finishOrder[i] = results->order[i];
  SndRace_SetEnded(1);
  SndCmd_StopCarSounds();
  if (SndRegion_Get() == 1 && Race().mode == kSndModeQuickRace) SndCmd_SetMusicOn(0);
  Slot(20);
}

void SndCmd_ShowClassification() {
  SndCmd_StopCarSounds();
  if (!(SndRegion_Get() == 1 && Race().mode == kSndModeQuickRace)) SndCommentary_SetState(0);
}

void SndCmd_ReportPlayerFinished(int car) {
  SndRaceState& r = Race();
  if (SndCommentary_IsSpeechOn()) Slot(19, car);
  if (r.mode == kSndModeQuickRace && r.players[1] != nullptr) SndPlayerSet_Stop(r.players[1]);
  r.playerFinished = 1;
  if (!Replay()) SndMusic_RegionRule(0);
}

void SndCmd_ReportStartLights(int value) {
  if (!SndRace_Ended()) Slot(4, -1, value);
}

void SndCmd_SignalIntro(int command) {
  const bool quick = Race().mode == kSndModeQuickRace;
  if (command == snd::kSignalIntro49)
    Slot(0);
  else if (command == snd::kSignalGridStart && !quick)
    Slot(1);
  else if ((command == snd::kSignalIntroStart || command == snd::kSignalIntro47) && !quick)
    Slot(0);
}

void SndCmd_ReportGridPosition(int car, int p) {
  SndCarRecord* r = Car(car, "grid position");
  if (r == nullptr || !ValidPosition(p, "grid position")) return;
  Race().byPosition[p] = car;
  SndCarRecord_SetGridPosition(r, p);
}

void SndCmd_ReportPosition(int car, int p) {
  SndCarRecord* r = Car(car, "position");
  if (Replay() || r == nullptr || !ValidPosition(p, "position") || p == r->position) return;
  Slot(6, car, p);
  SndCarRecord_SetPosition(r, p);
  Race().byPosition[p] = car;
}

void SndCmd_ReportCarContact(const snd_ContactReport* report) {
  if (report == nullptr) return;
  SndCarRecord* r = Car(report->car, "contact");
  if (r == nullptr) return;
  r->contact = *report;
  if (!Replay()) Slot(14, report->car);
}

void SndCmd_ReportCarStatus(int car, int status) {
  SndCarRecord* r = Car(car, "status");
  if (Replay() || r == nullptr || (status & 0x7F) == 0x7F) return;
  SndCarRecord_Status(r, status & 0x7F);
  Slot(15, car, status);
}

void SndCmd_ReportCarDamage(int car, int part) {
  SndCarRecord* r = Car(car, "damage");
  if (Replay() || r == nullptr) return;
  Slot(17, car, part);
  SndCarRecord_Damage(r, part);
}

void SndCmd_ReportRetired(int car) {
  SndRaceState& race = Race();
  SndCarRecord* r = Car(car, "retirement");
  if (r == nullptr) return;
  for (int i = 0; i < race.retiredCount; ++i)
    if (race.retired[i] == car) return;
  Slot(18, car);
  SndCarRecord_Retired(r, 0, SndClock_Get());
  r->soundZone = 0;
  if (race.retiredCount < snd::kCarCount) race.retired[race.retiredCount++] = car;
  int& entry = race.teamPitEntry[SndTeam_OfCar(car)];
  if (entry == car) entry = -1;
}

void SndCmd_ReportRulesEvent(const snd_RulesEvent* event) {
  if (event == nullptr || Replay()) return;
  Slot(13, event->car, event->kind, event->parameter);
}

void SndCmd_ReportLapTime(const snd_LapReport* report) {
  if (report == nullptr) return;
  SndRaceState& race = Race();
  SndCarRecord* r = Car(report->car, "lap time");
  if (r == nullptr) return;
  if (!SndCarRecord_LapTime(r, report->lap, report->timeMs)) {
    iop::printf("sonra: lap %d of car %d refused\n", report->lap, report->car);
    return;
  }
  if (!race.winnerKnown && race.setup.laps > 0 && r->laps >= race.setup.laps) {
    race.winnerKnown = 1;
    race.winner = report->car;
  }
  Slot(7, report->car, report->timeMs);
}

void SndCmd_ReportPitLaneEnter(int car, int value) {
  SndRaceState& race = Race();
  SndCarRecord* r = Car(car, "pit-lane entry");
  if (r == nullptr || r->laps < 1) return;
  Slot(8, car);
  SndCarRecord_PitLaneEnter(r, value);
  race.teamPitEntry[SndTeam_OfCar(car)] = car;
  if (car == race.followed[0]) {
    SndEffects_Play(41, 0x3FFF, 0x3FFF);
    SndSpu_CommitSwitches();
  }
}

void SndCmd_ReportPitBoxArrive(int car) {
  if (SndCarRecord* r = Car(car, "pit-box arrival")) SndCarRecord_PitBoxArrive(r);
}

void SndCmd_ReportPitLaneExit(int car) {
  SndRaceState& race = Race();
  SndCarRecord* r = Car(car, "pit-lane exit");
  if (r == nullptr) return;
  Slot(11, car);
  SndCarRecord_PitLaneExit(r, SndClock_Get());
  race.teamPitEntry[SndTeam_OfCar(car)] = -1;
  race.otherCarsMuted = 0;
}

void SndCmd_ReportPitStopStart(int car) {
  SndCarRecord* r = Car(car, "pit stop");
  if (r == nullptr) return;
  Slot(9, car);
  SndCarRecord_PitStopStart(r);
}

void SndCmd_ReportPitStopTime(int car, int seconds) {
  SndCarRecord* r = Car(car, "pit-stop time");
  if (r == nullptr) return;
  Slot(10, car, seconds);
  SndCarRecord_PitStopTime(r, seconds);
}

void SndCmd_ReportHudEvent(int a, int b) { Slot(16, a, b); }
void SndCmd_ReportFlag(int state) { Slot(12, -1, state); }
void SndCmd_SetSpeechPlayer(int car) { SndCommentary_SetVariable(0, car); }
void SndCmd_SetSpeechSubject(int car) { SndCommentary_SetVariable(1, car); }

void SndCmd_RequestSpeech(int event) {
  if (SndCommentary_CommentarySwitch()) SndCommentary_Request(event);
}
