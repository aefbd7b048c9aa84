// The sound interface: the game's one way to the sound module on the I/O processor.
// Making it loads "iop/sonra.irx" and binds the module's remote-call service
// (iop_RpcClient). Every sound command of the game goes through one of its wrappers,
// in one of three forms (sonra/snd_Protocol.h has the commands and their payloads):
// - the frame batch: records {command, size, payload} collected in one of two 8 KB
//   areas; the per-frame Flush sends it as function 74 without waiting (the module runs
//   the records, then its frame update); SendNow/SendAsync send it as function 75;
// - the event queue (4 KB): one-off race events, appended behind the frame batch by
//   the next Flush that is sent;
// - a blocking single call: the payload goes from the send area as the call's data.
//
// A record is accepted only while the area's used length stays below its size; a record
// that does not fit is dropped without a report. Main thread only; the per-frame path
// allocates nothing and never waits.
#pragma once

#include <cstdint>

#include "core/iop/iop_RpcClient.h"
#include "sonra/snd_Protocol.h"

class snd_Interface : public iop_RpcClient {
 public:
  static constexpr int kBatchBytes = static_cast<int>(snd::kMaxBatchBytes);
  static constexpr int kQueueBytes = static_cast<int>(snd::kMaxQueueBytes);
  static constexpr int kSendBytes = 1024;  // at least the largest block, snd_TrackInfo

  // The interface, made on first use (loads and binds the module).
  static snd_Interface* Get();
  // Program exit: destroys it.
  static void Destroy();
  // host: forgets the previous machine's interface (it lay in that machine's console
  // memory: dropped, not freed). On the render start-up list.
  static void ForgetMachine();

  ~snd_Interface() override;

  // ---- Senders ---------------------------------------------------------------------------
  void AddCommand(int command, const void* data, int size);
  void AddCommandEmpty(int command);
  void AddCommandNoData(int command) { AddCommandEmpty(command); }
  void AddCommandInt(int command, std::int32_t value);
  void AddCommandInt2(int command, std::int32_t a, std::int32_t b);
  void QueueCommand(int command, const void* data, int size);
  void QueueCommandInt(int command, std::int32_t value);
  void QueueCommandInt2(int command, std::int32_t a, std::int32_t b);
  void Call(int command) { CallInt(command, 0); }
  void CallInt(int command, std::int32_t value);
  void CallInt2(int command, std::int32_t a, std::int32_t b);
  void CallBlock(int command, const void* data, int size);
  void CallIntWait(int command, std::int32_t value);
  std::int32_t Query(int command);
  void Flush();
  void SendNow();
  void SendAsync();
  void ResetQueues();

  // ---- Command wrappers ------------------------------------------------------------------
  void Init() { CallInt(snd::kInit, 0); }
  void Shutdown() { CallIntWait(snd::kShutdown, 0); }
  void SetRegion(int region) { CallInt(snd::kSetRegion, region); }
  void SetLanguage(int language) { CallIntWait(snd::kSetLanguage, language); }
  void SetTrackInfo(const snd_TrackInfo& info) { CallBlock(snd::kSetTrackInfo, &info, sizeof info); }
  void SetCarInfo(int car, const snd_CarInfo& info);
  void SetCarParam(int car, int tyre) { CallInt2(snd::kSetCarParam, car, tyre); }
  void QueueCarParam(int car, int tyre) { QueueCommandInt2(snd::kSetCarParam, car, tyre); }
  void ResetSession() { CallInt(snd::kResetSession, 0); }
  void RestartRace() { AddCommandEmpty(snd::kRestartRace); }
  void SetReplayActive(int on) { QueueCommandInt(snd::kSetReplayActive, on); }
  void HoldSpeechOnResume() { AddCommandEmpty(snd::kHoldSpeechOnResume); }
  void SetPresentationView(int on) { QueueCommandInt(snd::kSetPresentationView, on); }
  void SetTimingScreenActive(int on) { QueueCommandInt(snd::kSetTimingScreenActive, on); }
  void SetGarageActive(int on) { QueueCommandInt(snd::kSetGarageActive, on); }
  void StartCarSounds() { AddCommandEmpty(snd::kStartCarSounds); }
  void StopCarSounds() { AddCommandEmpty(snd::kStopCarSounds); }
  void StopRaceSound() { CallIntWait(snd::kStopRaceSound, 0); }
  void SetZoneOverride(int on) { QueueCommandInt(snd::kSetZoneOverride, on); }
  void PlayFrontEndNow(int effect) { CallInt(snd::kPlayFrontEnd, effect); }
  void PlayFrontEnd(int effect) { AddCommandInt(snd::kPlayFrontEnd, effect); }
  void PlayFrontEndLoop(int effect) { AddCommandInt(snd::kPlayFrontEndLoop, effect); }
  void StopFrontEnd(int word) { AddCommandInt(snd::kStopFrontEnd, word); }
  void SetRadioEnabled(int on) { AddCommandInt(snd::kSetRadioEnabled, on); }
  void SetCommentaryEnabled(int on) { AddCommandInt(snd::kSetCommentaryEnabled, on); }
  void StartMusic(int on, int track) { CallInt2(snd::kStartMusic, on, track); }
  void SetMusicOn(int on) { AddCommandInt(snd::kSetMusicOn, on); }
  void SelectMusicTrack(int track) { AddCommandInt(snd::kSelectMusicTrack, track); }
  void SetMusicVolume(int percent) { CallInt(snd::kSetMusicVolume, percent); }
  void SetMasterVolume(int percent) { CallInt(snd::kSetMasterVolume, percent); }
  void SetEffectsVolume(int percent) { CallInt(snd::kSetEffectsVolume, percent); }
  void EnterFrontEnd() { CallInt(snd::kEnterFrontEnd, 0); }
  void SetCarState(const snd_CarState& state) { AddCommand(snd::kSetCarState, &state, sizeof state); }
  void SetListener(const snd_Listener& listener) { AddCommand(snd::kSetListener, &listener, sizeof listener); }
  void SetFadeLevel(int percent) { QueueCommandInt(snd::kSetFadeLevel, percent); }
  void SetEffectsScale(int percent) { QueueCommandInt(snd::kSetEffectsScale, percent); }
  void SetSessionTimer(int seconds) { CallInt(snd::kSetSessionTimer, seconds); }
  void SetRainLevelNow(int level) { CallIntWait(snd::kSetRainLevel, level); }
  void SetRainLevel(int level) { QueueCommandInt(snd::kSetRainLevel, level); }
  void SetGameTime(int seconds) { AddCommandInt(snd::kSetGameTime, seconds); }
  void PushCarEvent(int car, int kind, int parameter) { AddCommandInt(snd::kPushCarEvent, car | kind | parameter); }
  void PushCarWarning(int car) { PushCarEvent(car, snd::kCarWarningKind, snd::kCarWarningParameter); }
  void SignalIntro47() { AddCommandEmpty(snd::kSignalIntro47); }
  void SignalIntroStart() { AddCommandEmpty(snd::kSignalIntroStart); }
  void SignalGridStart() { AddCommandEmpty(snd::kSignalGridStart); }
  void ReportRulesEvent(int car, int kind, int parameter);
  void ReportLapTime(const snd_LapReport& report) { QueueCommand(snd::kReportLapTime, &report, sizeof report); }
  void ReportGridPosition(int car, int position) { QueueCommandInt2(snd::kReportGridPosition, car, position); }
  void ReportPosition(int car, int position) { QueueCommandInt2(snd::kReportPosition, car, position); }
  void ReportCarStatus(int car, int status) { QueueCommandInt2(snd::kReportCarStatus, car, status); }
  // Queued only while fewer than five went since the last sent flush.
  void ReportCarContact(const snd_ContactReport& report);
  void ReportCarDamage(int car, int part) { QueueCommandInt2(snd::kReportCarDamage, car, part); }
  void ReportRetired(int car) { QueueCommandInt2(snd::kReportRetired, car, 0); }
  void ReportPitLaneEnter(int car) { QueueCommandInt2(snd::kReportPitLaneEnter, car, 0); }
  void ReportPitBoxArrive(int car) { QueueCommandInt(snd::kReportPitBoxArrive, car); }
  void ReportPitStopStart(int car) { QueueCommandInt(snd::kReportPitStopStart, car); }
  void ReportPitStopTime(int car, int seconds) { QueueCommandInt2(snd::kReportPitStopTime, car, seconds); }
  void ReportPitLaneExit(int car) { QueueCommandInt(snd::kReportPitLaneExit, car); }
  void ReportHudEvent(int a, int b) { QueueCommandInt2(snd::kReportHudEvent, a, b); }
  void ReportFlag(int state) { QueueCommandInt(snd::kReportFlag, state); }
  void ReportStartLights(int value) { QueueCommandInt(snd::kReportStartLights, value); }
  void SetSoundZone(int car, int zone) { QueueCommandInt2(snd::kSetSoundZone, car, zone); }
  void ReportPlayerFinished(int car) { QueueCommandInt(snd::kReportPlayerFinished, car); }
  void ReportResults(const snd_Results& results) { QueueCommand(snd::kReportResults, &results, sizeof results); }
  void ShowClassification() { AddCommandEmpty(snd::kShowClassification); }
  void PlayCheer() { AddCommandEmpty(snd::kPlayCheer); }
  void StartRace(int seconds) { QueueCommandInt(snd::kStartRace, seconds); }
  // A non-zero value pauses (72), 0 resumes (73) with the resume flag.
  void SetPaused(int value, int resumeFlag);
  void SetSpeechSubject(int car) { AddCommandInt(snd::kSetSpeechSubject, car); }
  void SetSpeechPlayer(int car) { AddCommandInt(snd::kSetSpeechPlayer, car); }
  void RequestSpeech(int event) { AddCommandInt2(snd::kRequestSpeech, event, 0); }
  // Zeroes length bytes of I/O-processor memory at address; waits until done.
  void ClearModuleMemory(std::uint32_t address, std::uint32_t length);
  // Called before a movie or an animation plays and after it; no effect.
  void BeginMovie() {}
  void EndMovie() {}

  // Session starts: optional settings and race set-up, the track, the session command
  // with the driver, sent as one function-75 batch and waited for.
  void StartSession(int command, const snd_Settings* settings, const snd_RaceSetup* setup, int track, int driver);
  void StartSession2(int command, const snd_Settings* settings, const snd_RaceSetup* setup, int track, int driver1,
                     int driver2);
  void StartQuickRace(const snd_Settings& s, const snd_RaceSetup& r, int track, int driver) {
    StartSession(snd::kStartQuickRace, &s, &r, track, driver);
  }
  void StartFreeDrive(const snd_Settings& s, const snd_RaceSetup& r, int track, int driver) {
    StartSession(snd::kStartFreeDrive, &s, &r, track, driver);
  }
  void StartSplitScreen(const snd_Settings& s, const snd_RaceSetup& r, int track, int driver1, int driver2) {
    StartSession2(snd::kStartSplitScreen, &s, &r, track, driver1, driver2);
  }
  void StartPractice(const snd_Settings& s, int track, int driver) {
    StartSession(snd::kStartPractice, &s, nullptr, track, driver);
  }
  void StartTimeAttack(const snd_Settings& s, int track, int driver) {
    StartSession(snd::kStartTimeAttack, &s, nullptr, track, driver);
  }
  void StartDemoRace(const snd_Settings& s, int track, int driver) {
    StartSession(snd::kStartDemoRace, &s, nullptr, track, driver);
  }
  void StartSingleRace(const snd_Settings& s, const snd_RaceSetup& r, int track, int driver) {
    StartSession(snd::kStartSingleRace, &s, &r, track, driver);
  }
  void StartChampionshipRace(const snd_Settings& s, const snd_RaceSetup& r, int track, int driver) {
    StartSession(snd::kStartChampionshipRace, &s, &r, track, driver);
  }
  void StartWeekendRace(const snd_Settings& s, const snd_RaceSetup& r, int track, int driver) {
    StartSession(snd::kStartWeekendRace, &s, &r, track, driver);
  }
  void StartQualifying(const snd_Settings& s, const snd_RaceSetup& r, int track, int driver) {
    StartSession(snd::kStartQualifying, &s, &r, track, driver);
  }

  // ---- State (the per-frame areas, read by tests and tools) -------------------------------
  const std::int32_t* BatchWords() const { return m_pBatch; }
  int BatchWordCount() const { return m_BatchWords; }
  const std::int32_t* QueueWords() const { return m_Queue; }
  int QueueWordCount() const { return m_QueueWords; }
  int ContactReports() const { return m_ContactReports; }
  int PauseValue() const { return m_PauseValue; }
  // 1 while the current batch area is the first one.
  int UsingFirstArea() const { return m_pBatch == m_BatchA ? 1 : 0; }

 private:
  snd_Interface();
  // Loops on the link's completion check until no call of this client is in flight.
  void WaitWhileBusy();
  // Appends a record to an area of areaBytes with *words used; false when it does not fit.
  static bool Append(std::int32_t* area, int* words, int areaBytes, int command, const void* data, int size,
                     const std::int32_t* values, int valueCount);

  int m_PauseValue = 0;
  int m_ContactReports = 0;
  alignas(64) std::int32_t m_BatchA[kBatchBytes / 4];
  alignas(64) std::int32_t m_BatchB[kBatchBytes / 4];
  int m_BatchWords = 0;
  std::int32_t* m_pBatch = m_BatchA;
  alignas(64) std::int32_t m_Queue[kQueueBytes / 4];
  int m_QueueWords = 0;
  alignas(64) std::int32_t m_Send[kSendBytes / 4];
};
