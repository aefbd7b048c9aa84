// The 48 hardware voices: a pool of voice identifiers (bit 0 the core, bits 1-5 the
// voice: 0-47), voice handles bound to samples in sound memory, and voice sets that
// take a finished voice first and otherwise steal one of lower priority. Key-on and
// key-off collect in the pending masks (SndSpu) and start together at the next commit.
#pragma once

#include <cstdint>

struct SndSample;

inline constexpr std::uint16_t kSndNoVoice = 192;      // the pool has none
inline constexpr std::uint16_t kSndVoiceNone = 0xFFFF;  // a handle without a voice

enum SndVoiceKind : std::int32_t {
  kSndVoiceSole = 0,    // the only handle of its hardware voice
  kSndVoiceShared = 1,  // one of a ring of handles on one hardware voice
  kSndVoiceBare = 2,    // a voice of a voice set
};

struct SndVoice {
  std::uint16_t id;
  std::uint16_t level;  // 0-1024
  std::int32_t kind;
  std::int32_t rate;    // Hz, 0 for a bare voice
  std::int32_t invert;  // phase-invert flag
  std::uint32_t address;
  SndVoice* next;       // the sharing ring (itself when alone)
  SndSample* sample;
};

// What a new voice is set to: volume (left in the high half, right in the low half),
// envelope (first word high, second low) and pitch (low half).
struct SndVoiceParams {
  std::uint32_t volume;
  std::uint32_t envelope;
  std::uint32_t pitch;
};
inline constexpr SndVoiceParams kSndDefaultVoiceParams = {0x3FFF3FFF, 0x002D0000, 0x1000};

struct SndVoiceSet {
  SndVoice** voices;
  std::uint16_t count;    // 1-48
  std::uint16_t cursor;
  std::uint16_t* priorities;  // 0xFFFF idle
};

// The pool.
std::uint16_t SndVoicePool_Take(int core);
void SndVoicePool_Release(std::uint16_t id);
void SndVoicePool_ReleaseAll();
int SndVoicePool_CountFree(int core);
bool SndVoicePool_IsFree(std::uint16_t id);

// Handles.
SndVoice* SndVoice_Create(SndSample* sample, const SndVoiceParams& params);
SndVoice* SndVoice_CreateShared(SndSample* sample, SndVoice* owner);
SndVoice* SndVoice_CreateBare(const SndVoiceParams& params);
void SndVoice_Destroy(SndVoice* voice);
void SndVoice_Play(SndVoice* voice);
void SndVoice_Stop(SndVoice* voice);
void SndVoice_SetEffectSend(SndVoice* voice);
void SndVoice_ClearEffectSend(SndVoice* voice);
// p in 4096ths of the sample's own rate: pitch = p x rate / 48000, at most 0x3FFF.
void SndVoice_SetPitch(SndVoice* voice, int p);
void SndVoice_SetVolume(SndVoice* voice, int left, int right);
void SndVoice_SetVolumeInverted(SndVoice* voice, int left, int right);
void SndVoice_SetLevel(SndVoice* voice, int level);
void SndVoice_SetPhaseInvert(SndVoice* voice, int flag);

// Sets.
SndVoiceSet* SndVoiceSet_Create(int count);
void SndVoiceSet_Destroy(SndVoiceSet* set);
// -> the voice bound to sample, or null when none is finished and none has a lower
// priority (the request is dropped).
SndVoice* SndVoiceSet_Allocate(SndVoiceSet* set, SndSample* sample, std::uint16_t priority);
void SndVoiceSet_ReleaseAll(SndVoiceSet* set);

// host: the module's fresh state.
void SndVoice_ResetData();
