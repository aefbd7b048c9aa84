// The engine sound: the followed car's engine (one player) or both players' engines (split
// screen) mixed on the I/O processor from two recorded loops per engine set (low- and
// high-revving) and played on PCM stream channel 0, one block of 1024 samples per video
// frame. Each set's parameter record maps the engine speed to each loop's resampling
// step, its loudness, a gain and a soft limiter. All of the mix is integer arithmetic.
#pragma once

#include <cstdint>

#include "sonra/engine/SndEngineParams.h"

// One loop being resampled into the mix.
struct SndEngineLayer {
  std::int32_t step;       // 4096ths of a source sample per output sample, at least 100
  std::int32_t smoothed;   // the engine speed used last
  std::int32_t clip;       // clip level
  std::int32_t gain;       // percent
  std::int32_t loudness;   // 4096ths
  std::int32_t limiter;    // the level a clipped sample is pulled toward
  std::int32_t reference;  // the engine speed the loop was recorded at
  std::int64_t position;   // read position in 4096ths of a source sample
};

inline constexpr int kSndEngineChannel = 0;
inline constexpr int kSndEngineBlockSamples = 1024;

// -> 1. Opens channel 0 and loads the set: the car's team for one player (level 900),
// set 11 for two.
int SndEngine_Start(int players, int car);
void SndEngine_Stop();
void SndEngine_PlayFor(int player);
void SndEngine_StopFor(int player);
void SndEngine_SetVolume(int player, int left, int right);
void SndEngine_SetRpm(int player, int rpm, int pitch);
// -> 1 when the set is current or was switched, 0 when switching is locked.
int SndEngine_SelectSet(int set);
int SndEngine_SelectSetForCar(int car);
void SndEngine_LockSet(int flag);
void SndEngine_SetEffectSend(int on);
void SndEngine_Resume();
int SndEngine_FillCallback(int half);

// The layer parameters from the players' values (run by SetRpm).
void SndEngine_MixOne();
void SndEngine_MixTwo();
// Mixes one block of 1024 samples into out (tests and the fill).
void SndEngine_MixBlock(std::int16_t* out);

// State read by the car sounds and tests.
int SndEngine_Started();
int SndEngine_Running();
int SndEngine_CurrentSet();
int SndEngine_CurrentCar();
const SndEngineLayer* SndEngine_Layer(int layer);
// Points a layer at samples (tests: a loop of count samples; null for none).
void SndEngine_SetLoop(int layer, const std::int16_t* samples, int count);
// Makes record r current without loading samples (tests).
void SndEngine_UseRecord(int r);
// Makes record current for split screen, without opening the channel or loading
// samples (tests).
void SndEngine_UseSplitRecord(const SndEngineRecord* record);

// The module-wide noise word the engine mix stirs.
std::uint32_t SndNoise_Get();
// The commentary's random choices step it by one; tests fix it.
void SndNoise_Set(std::uint32_t value);

// host: the module's fresh state.
void SndEngine_ResetData();
