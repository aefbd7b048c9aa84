// The command workers: each runs one command of the protocol (sonra/snd_Protocol.h) in
// the remote-call server thread, with its payload unpacked by its stub (SndCmdTable).
// They own the session state: which kind of session runs, what the player hears, which
// screens mute what; and they route the race events to the car records and the
// commentary. Car numbers, positions and players from the wire are checked: a value
// outside its range is refused with a line.
#pragma once

#include <cstdint>

#include "sonra/snd_Protocol.h"

// ---- Start-up and teardown ----
// Command 1: the first call starts the sound processor and every service (banks, voices,
// CD stream, music tracks, settings); later calls only count.
void SndCmd_Init();
void SndCmd_SetLanguage(int language);
// Command 5: silences and frees everything and ends the remote-call server.
void SndCmd_Shutdown();
// Command 97: zeroes length bytes of I/O-processor memory at address. A range outside
// the I/O processor's memory is refused with a line.
void SndCmd_ClearModuleMemory(std::uint32_t address, std::uint32_t length);

// ---- Sessions ----
void SndCmd_ResetSession();
void SndCmd_RestartRace();
void SndCmd_EnterFrontEnd();
// Session starts (commands 25-32, 41, 42): driver2 only for the split screen.
void SndCmd_StartSession(int command, int driver, int driver2);
// The regional music rule: America in mode 5 and Japan in mode 8: 1 plays, 0 stops.
void SndMusic_RegionRule(int flag);

// ---- Frame ----
// Command 64: runs the current frame routine (none until a session starts one).
void SndCmd_FrameUpdate();
using SndFrameRoutine = void (*)();
void SndFrame_SetRoutine(SndFrameRoutine routine);
SndFrameRoutine SndFrame_Routine();
void SndFrame_RaceFrame();
void SndFrame_FirstRaceFrame();

// ---- Car sounds and cars ----
void SndCmd_StartCarSounds();
void SndCmd_StopCarSounds();
void SndCmd_StopRaceSound();
void SndCmd_ClaimCar(int car);
void SndCmd_ReleaseCar(int car);
void SndCmd_SetCarInfo(int car, const std::int32_t* info);
void SndCmd_SetCarParam(int car, int value);
void SndCmd_SetCarState(const snd_CarState* state);
void SndCmd_SetListener(const snd_Listener* listener);
void SndCmd_PushCarEvent(int car, int kind, int parameter);
void SndCmd_SetSoundZone(int car, int zone);
void SndCmd_SetZoneOverride(int on);
void SndCmd_SetRaceSetup(const snd_RaceSetup* setup);
void SndCmd_SetTrackInfo(const snd_TrackInfo* info);
void SndCmd_SetTrack(int track);
void SndCmd_SetRainLevel(int level);
void SndCmd_SetGameTime(int seconds);
void SndCmd_SetSessionTimer(int seconds);

// ---- Screens that mute the race ----
void SndCmd_SetReplayActive(int on);
void SndCmd_SetTimingScreenActive(int on);
void SndCmd_SetGarageActive(int on);
void SndCmd_SetPresentationView(int on);
void SndCmd_HoldSpeechOnResume();
void SndCmd_Pause();
void SndCmd_Resume(int flag);

// ---- Music ----
void SndCmd_StartMusic(int on, int track);
void SndCmd_SetMusicOn(int on);
void SndCmd_SelectMusicTrack(int track);

// ---- Effects ----
void SndCmd_PlayCheer();

// ---- Race events ----
void SndCmd_StartRace();
void SndCmd_ReportResults(const snd_Results* results);
void SndCmd_ShowClassification();
void SndCmd_ReportPlayerFinished(int car);
void SndCmd_ReportStartLights(int value);
void SndCmd_SignalIntro(int command);
void SndCmd_ReportGridPosition(int car, int position);
void SndCmd_ReportPosition(int car, int position);
void SndCmd_ReportCarContact(const snd_ContactReport* report);
void SndCmd_ReportCarStatus(int car, int status);
void SndCmd_ReportCarDamage(int car, int part);
void SndCmd_ReportRetired(int car);
void SndCmd_ReportRulesEvent(const snd_RulesEvent* event);
void SndCmd_ReportLapTime(const snd_LapReport* report);
void SndCmd_ReportPitLaneEnter(int car, int value);
void SndCmd_ReportPitBoxArrive(int car);
void SndCmd_ReportPitLaneExit(int car);
void SndCmd_ReportPitStopStart(int car);
void SndCmd_ReportPitStopTime(int car, int seconds);
void SndCmd_ReportHudEvent(int a, int b);
void SndCmd_ReportFlag(int state);
void SndCmd_SetSpeechPlayer(int car);
void SndCmd_SetSpeechSubject(int car);
void SndCmd_RequestSpeech(int event);
void SndCmd_StartTimer();
void SndCmd_StopTimer();

// ---- State (tests and the other module Parts) ----
struct SndSessionFlags {
  int timingScreen;
  int garage;
  int presentation;
  int holdSpeech;
  int paused;
  int carSounds;
  int savedCommentary;
  int sessionCount;
};
const SndSessionFlags& SndSession_Flags();
// The number of SndCmd_Init calls so far; 1 once an Init has started the module.
int SndCmd_InitCount();
int SndCmd_Started();
// The effect voice set made by Init.
struct SndVoiceSet;
SndVoiceSet* SndCmd_EffectVoices();
// The voice of effect 55 held while the timing screen or the garage is up.
struct SndVoice;
SndVoice* SndCmd_HeldLoopVoice();

// host: the module's fresh state (at each module start).
void SndCmd_ResetData();
