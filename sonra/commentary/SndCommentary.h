// The spoken commentary: the language's event table, the speech variables, the two
// speech switches, the commentary states (which handlers answer the race-event slots,
// which frame routine runs, which categories may be spoken), the scheduler that asks the
// speech queue for the next request when the CD stream is free and the pacing allows,
// and the playing of an event's phrases on the CD stream.
#pragma once

#include <cstdint>

#include "sonra/commentary/SndEventTable.h"

// ---- Life and states ----
// Loads a language's commentary files (0-6), makes the queue and resets. -> 1 when
// loaded; otherwise both speech switches stay off for the module's life (a language
// outside 0-6 prints that speech is off).
int SndCommentary_Init(int language);
int SndCommentary_Loaded();
const SndEventTable* SndCommentary_Table();

void SndCommentary_Reset();
void SndCommentary_ResetForRestart();
// States 0-10 (0 silent, 1 qualifying, 2 presentation, 4 short race, 5 race, 6 demo).
void SndCommentary_SetState(int state);
int SndCommentary_State();
void SndCommentary_Suspend();
// firstFrame: run the state's first-frame handler (slot 21) on resuming.
void SndCommentary_Resume(int firstFrame);
int SndCommentary_Suspended();
// The race frame's step: claims the CD stream for speech and runs the state's routine.
void SndCommentary_Frame();

// ---- Switches ----
// Speech events 0-193 (commentary) and 194-225 (radio); both stay 0 while the files are
// not loaded.
void SndCommentary_SetCommentarySwitch(int on);
void SndCommentary_SetRadioSwitch(int on);
int SndCommentary_CommentarySwitch();
int SndCommentary_RadioSwitch();
int SndCommentary_IsSpeechOn();
// The speech queue's switch (StopRaceSound turns it off).
void SndCommentary_SetQueueOn(int on);

// ---- Speech variables (233: 0 subject, 1-2 detail, 3 team, 4 track, 7.. last played) ----
void SndCommentary_SetVariable(int index, int value);
int SndCommentary_Variable(int index);
const std::int32_t* SndCommentary_Variables();

// ---- Pacing and categories ----
// p seconds between phrases; 0 counts scheduler calls against the frame threshold (28,
// 60 in language 6) and resets the count.
void SndCommentary_SetPacing(int p);
int SndCommentary_Pacing();
void SndCommentary_SetCategories(std::uint32_t mask);
void SndCommentary_AddCategories(std::uint32_t bits);
void SndCommentary_RemoveCategories(std::uint32_t bits);

// ---- Speaking ----
// The scheduler of the frame routines.
void SndCommentary_Speak();
// Plays event's phrases at once. -> 1 when handed to the CD stream.
int SndCommentary_PlayEvent(int event, int subject, int force);
// The RequestSpeech command: a kind-0 request about variable 0 with detail variable 1.
void SndCommentary_Request(int event);
void SndCommentary_PhraseDone();
// -> the recent subject car (selected less than 6 s ago), or -1.
int SndCommentary_RecentSubject();

// The relevance of the cars (bit per car), recomputed at each round of the car cursor.
void SndCommentary_ComputeRelevantCars();
std::uint32_t SndCommentary_RelevantCars();
bool SndCommentary_IsRelevant(int car);

// The CD stream's volume for music and speech.
void SndCommentary_SetCdVolume(int left, int right);

// ---- Race-event slots ----
// Slot k (0-20) of the current handler table, with the worker's arguments.
void SndCommentary_Event(int slot, int car, int value, int extra = 0);
// The queued race-start speech of qualifying.
void SndCommentary_PushEvent9();

// The speech side of the CD stream's claim slot.
void SndSpeech_ClaimStream();
bool SndSpeech_OwnsStream();

// ---- What was spoken (tests, the game's debug output) ----
struct SndSpokenEvent {
  int event;
  int subject;
  int time;
  int count;                          // phrases handed to the CD stream
  int phrases[kSndPhraseListSize];
};
// The events handed to the CD stream since the module started, oldest first (the last
// 256 are kept).
int SndCommentary_SpokenCount();
const SndSpokenEvent* SndCommentary_Spoken(int i);
// The calls of race-event slot k since the module started, whatever table handled them.
int SndCommentary_SlotCalls(int slot);

// host: the module's fresh state.
void SndCommentary_ResetData();
// host: a language's table made elsewhere (tests), used as Init would load it.
void SndCommentary_UseTable(SndEventTable* table, int language);
