// Positional sound: a source's distance gain, left and right gains by its azimuth in the
// listener's frame, and a Doppler pitch factor, in integer arithmetic.
#pragma once

#include <cstdint>

// In: words 0-3 the source's velocity, 4-7 its position (fourth components unused).
// Out: word 0 pitch factor in 1024ths, 1-3 gains in 4096ths (distance, left, right),
// 4-6 relative velocity, 7-9 relative position, 10 distance (at least 1), 11 the
// source's speed, 12 the relative speed, 14 audible (1 or 0).
struct Snd3DSource {
  std::int32_t w[15];
};

// Velocity (4 words), position (4 words), then the orientation: 3 rows of 4 words,
// 4096 = 1.0.
struct Snd3DListener {
  std::int32_t w[20];
};

inline constexpr int kSnd3DMaxDistance = 420;
inline constexpr std::int64_t kSnd3DMaxSpeedSquared = 90000;

void Snd3D_SetListener(const Snd3DListener& listener);
// Completes the record. -> the audible flag.
int Snd3D_Compute(Snd3DSource* source);
