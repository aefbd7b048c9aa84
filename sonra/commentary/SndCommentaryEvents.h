// The commentary's event handlers: what each race event of the game (through the
// command workers' slots) and the frame routines' per-car checks put into the speech
// queue, with the handler memory that keeps them from repeating themselves.
#pragma once

// A slot's handler: the car concerned (-1 none), the worker's value and a further word.
using SndSlotHandler = void (*)(int car, int value, int extra);
inline constexpr int kSndSlotCount = 22;

// The handler tables of the states.
enum SndHandlerTable : int {
  kSndTableEmpty = 0,
  kSndTableRace = 1,
  kSndTableShortRace = 2,
  kSndTableQualifying = 3,
  kSndTableIntroGrid = 4,
};
const SndSlotHandler* SndCommentary_Handlers(int table);

// Clears every handler's memory (the commentary's resets).
void SndCommentaryEvents_Reset();

// The frame routines' checks.
void SndCommentary_RaceChecks(int car, int again);
void SndCommentary_QualifyingChecks(int car);
void SndCommentary_StartSpeech();
void SndCommentary_FirstLapSummary();
void SndCommentary_TrackCondition();
void SndCommentary_Countdown();

// The winner frame's request (once per module life).
void SndCommentary_WinnerRequest();
// The qualifying start's request (StartRace in mode 7).
void SndCommentary_QueueRaceStart();
