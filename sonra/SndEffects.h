// The module's effects as far as the front end uses them: the 18 front-end banks,
// resident in sound memory from Init, played on the shared effect voice set (short
// effects at priority 1, long and held ones at priority 2).
#pragma once

#include "sonra/SndBank.h"
#include "sonra/SndVoice.h"

// Loads the 18 front-end banks with upload, each with its table volume; a bank that
// fails leaves a null entry.
void SndBank_LoadFrontEnd();
// The front-end bank n (0-17), or null.
SndSample* SndBank_FrontEnd(int n);

// Hands the effect voice set to the effects, and takes it back.
void SndEffects_SetVoiceSet(SndVoiceSet* set);
void SndEffects_ClearVoiceSet();
SndVoiceSet* SndEffects_VoiceSet();

// Command 66: front-end effect n (0-3, 5-17).
void SndFrontEnd_Play(int n);
// Command 67: the held front-end effect; command 68 stops it.
void SndFrontEnd_PlayHeld(int n);
void SndFrontEnd_StopHeld();

// host: the module's fresh state.
void SndEffects_ResetData();
