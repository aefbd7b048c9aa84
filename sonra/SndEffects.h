// The module's effects: the 56 in-game and 18 front-end banks, resident in sound memory
// from Init to Shutdown, played on the shared effect voice set (front-end short effects
// at priority 1, long and held ones and everything of the race at priority 2), and the
// reverb preset.
#pragma once

#include "sonra/SndBank.h"
#include "sonra/SndVoice.h"

// Loads the 18 front-end banks with upload, each with its table volume; a bank that
// fails leaves a null entry.
void SndBank_LoadFrontEnd();
// The front-end bank n (0-17), or null.
SndSample* SndBank_FrontEnd(int n);
// The 56 in-game banks likewise, and bank n of them (0-55) or null.
void SndBank_LoadGame();
SndSample* SndBank_Game(int n);
// In-game then front end; and every bank freed (sound memory stays with the allocator).
void SndBank_LoadAll();
void SndBank_FreeAll();

// In-game bank n on a voice of the effect set at priority 2, volumes (left, right) and its
// own pitch, started. -> the voice, or null (no bank, no voice free).
SndVoice* SndEffects_Play(int bank, int left, int right);
// host: how many times bank n was started by SndEffects_Play since the module's fresh
// state (tests of what a race plays).
int SndEffects_StartedCount(int bank);

// The reverb: the hall preset on both cores with full return (Init); one player uses it,
// two do not (return 0).
void SndReverb_SetPreset();
void SndReverb_SetPlayers(int onePlayer);
int SndReverb_IsOn();

// Hands the effect voice set to the effects, and takes it back.
void SndEffects_SetVoiceSet(SndVoiceSet* set);
void SndEffects_ClearVoiceSet();
SndVoiceSet* SndEffects_VoiceSet();

// Command 66: front-end effect n (0-3, 5-17).
void SndFrontEnd_Play(int n);
// Command 67: the held front-end effect (a second one stops the first); command 68 stops
// it.
void SndFrontEnd_PlayHeld(int n);
void SndFrontEnd_StopHeld();

// host: the module's fresh state.
void SndEffects_ResetData();
