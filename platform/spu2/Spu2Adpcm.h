// The sound processor's 4-bit ADPCM: one 16-byte block decodes to 28 samples. Byte 0:
// shift (bits 0-3) and filter (bits 4-6); byte 1: the loop flags; bytes 2-15: the
// samples, the earlier one of each byte in its low nibble. The model decodes with this
// arithmetic and the encoder (tools/sound) predicts with it, so both agree to the bit.
#pragma once

#include <cstdint>

namespace host::spu2 {

inline constexpr int kAdpcmBlockBytes = 16;
inline constexpr int kAdpcmBlockSamples = 28;
inline constexpr int kAdpcmFilters = 5;
inline constexpr int kAdpcmShifts = 13;  // 0-12

// Loop flags (byte 1).
inline constexpr std::uint8_t kAdpcmLoopEnd = 0x01;
inline constexpr std::uint8_t kAdpcmLoop = 0x02;
inline constexpr std::uint8_t kAdpcmLoopStart = 0x04;

// Prediction filters: (f0, f1) weigh the last and the one before, in 64ths.
inline constexpr int kAdpcmFilter[8][2] = {
    {0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60},
    // The model's choice for filters 5-7, which no encoder writes: filter 4's pair.
    {122, -60}, {122, -60}, {122, -60},
};

inline constexpr int AdpcmClamp16(int v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

// The shift a header byte selects: 0-12 as written; 13-15, which no encoder writes, act
// as 9.
inline constexpr int AdpcmShift(std::uint8_t header) {
  const int shift = header & 0x0F;
  return shift > 12 ? 9 : shift;
}

// One sample from its signed nibble (-8..7), with history s1 (the last output) and s2
// (the one before).
inline constexpr int AdpcmDecodeSample(int nibble, int shift, int filter, int s1, int s2) {
  const int scaled = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned>(nibble) << 12)) >> shift;
  return AdpcmClamp16(scaled + ((kAdpcmFilter[filter][0] * s1 + kAdpcmFilter[filter][1] * s2 + 32) >> 6));
}

// Decodes one block into 28 samples; s1, s2 carry the history in and out.
inline void AdpcmDecodeBlock(const std::uint8_t* block, std::int16_t* out, int& s1, int& s2) {
  const int shift = AdpcmShift(block[0]);
  const int filter = (block[0] >> 4) & 7;
  for (int i = 0; i < kAdpcmBlockSamples; ++i) {
    const std::uint8_t byte = block[2 + i / 2];
    const int nibble = static_cast<std::int8_t>(static_cast<std::uint8_t>((i & 1 ? byte >> 4 : byte & 0x0F) << 4)) >> 4;
    const int sample = AdpcmDecodeSample(nibble, shift, filter, s1, s2);
    s2 = s1;
    s1 = sample;
    out[i] = static_cast<std::int16_t>(sample);
  }
}

}  // namespace host::spu2
