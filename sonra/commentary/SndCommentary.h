// The commentary as far as the command workers use it: its state and the saved state,
// suspend and resume, the two speech switches, the speech variables, the CD stream's
// volume, the race-event slots and the speech stream claim. The spoken commentary itself
// (phrase trees, the speech queue, the recordings) is not built: the slots and requests
// are taken and stay silent.
#pragma once

// Commentary states (0 silent, 1 qualifying, 2 presentation, 4-6 race forms).
void SndCommentary_Reset();
void SndCommentary_ResetForRestart();
void SndCommentary_SetState(int state);
int SndCommentary_State();
void SndCommentary_Suspend();
// firstFrame: run the state's first-frame call on resuming.
void SndCommentary_Resume(int firstFrame);
int SndCommentary_Suspended();
void SndCommentary_Frame();

// The switches of speech events 0-193 (commentary) and 194-225 (radio). They stay 0 while
// the commentary's files are not loaded.
void SndCommentary_SetCommentarySwitch(int on);
void SndCommentary_SetRadioSwitch(int on);
int SndCommentary_CommentarySwitch();
int SndCommentary_RadioSwitch();
// The speech queue's switch (StopRaceSound turns it off).
void SndCommentary_SetQueueOn(int on);

// Loads a language's commentary files (0-6). -> 1 when loaded; otherwise both speech
// switches stay off for the module's life.
int SndCommentary_Init(int language);
int SndCommentary_Loaded();

// Speech variables (0 player, 1 subject, 4 track) and requests.
void SndCommentary_SetVariable(int index, int value);
int SndCommentary_Variable(int index);
void SndCommentary_Request(int event);

// The CD stream's volume for music and speech.
void SndCommentary_SetCdVolume(int left, int right);

// Race-event slot k of the current state (0-20).
void SndCommentary_Event(int slot, int car, int value);
// The queued race-start speech of qualifying, the results and finish speech.
void SndCommentary_PushEvent9();

// The speech side of the CD stream's claim slot.
void SndSpeech_ClaimStream();
bool SndSpeech_OwnsStream();

// host: the module's fresh state.
void SndCommentary_ResetData();
