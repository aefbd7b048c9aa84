// The sound processor's cores as the module uses them (through the sound library): the
// mixer words and volumes of the two cores, the effect (reverb) unit, the voice
// switches with the key-on and key-off requests collected during a frame and written
// together, pause and resume of every voice, the voice panning law and the effects
// factor. Runs in the remote-call server thread.
#pragma once

#include <cstdint>

// Mixer and volumes.
void SndSpu_InitMixer();
void SndSpu_SetMixBits(int core, int on, std::uint16_t bits);
void SndSpu_SetStreamInputVolume(int core, int left, int right);
void SndSpu_SetMaster(int core, int left, int right);
void SndSpu_SetEffectReturn(int left, int right);
struct sceSdEffectAttr;
void SndSpu_SetEffectAttrBoth(const sceSdEffectAttr& attr);
void SndSpu_InitEffects();

// Switches: pending key-on, key-off and effect-send masks per core (bit v: voice v).
void SndSpu_ResetSwitches();
void SndSpu_CommitSwitches();
void SndSpu_ClearEffectSends();
void SndSpu_KeyOn(int voiceId);
void SndSpu_KeyOff(int voiceId);
void SndSpu_SetEffectSend(int voiceId, int on);
// The pending masks of a core (tests).
std::uint32_t SndSpu_PendingKeyOn(int core);
std::uint32_t SndSpu_PendingKeyOff(int core);
std::uint32_t SndSpu_PendingEffectSend(int core);

// Every voice's pitch saved and set to 0, and written back.
void SndSpu_PauseVoices();
void SndSpu_ResumeVoices();

// The effects factor in 1024ths applied by the voice panning laws.
void SndSpu_SetEffectsFactor(int factor);
int SndSpu_EffectsFactor();
// 0 normal stereo, 1 left and right swapped, 2 mono; other values keep the law.
void SndSpu_SelectPanLaw(int mode);
int SndSpu_PanLaw();
// The hardware levels (left, right) of a requested left and right level through the
// current law, for a handle level (0-1024) and its phase-invert flag.
void SndSpu_Pan(int left, int right, int level, int invert, std::int16_t* outLeft, std::int16_t* outRight);

// host: the module's fresh state.
void SndSpu_ResetData();
