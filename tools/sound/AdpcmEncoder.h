// The sound processor's 4-bit ADPCM, written: 28 samples a 16-byte block. For each block
// the encoder tries every filter (0-4) with every shift (0-12), predicting with the
// decoder's own arithmetic (platform/spu2/Spu2Adpcm.h) from the history the decoder
// will have, and keeps the pair with the least squared error; so what the chip plays is
// exactly what the encoder measured.
//
// Loop flags: a looping sample marks its loop's first block LOOP_START and its last
// block LOOP_END | LOOP, so the voice returns to the loop's start for ever; a one-shot
// marks its last block LOOP_END alone, so the voice falls silent there and reads ended.
// A loop's first block is encoded with filter 0 (no prediction): the history the voice
// brings back from the loop's end then plays it exactly as the first time, and the
// loop is seamless.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sound {

inline constexpr std::size_t kBlockSamples = 28;
inline constexpr std::size_t kBlockBytes = 16;

// No loop: a one-shot.
inline constexpr std::size_t kNoLoop = static_cast<std::size_t>(-1);

// Encodes pcm (padded with silence to whole blocks; an empty sample is one silent
// block). loopStart: the sample the loop starts at (a multiple of 28, below the padded
// length: the loop runs from there to the end), or kNoLoop. Throws
// std::invalid_argument for a loop start that is not a block's first sample or lies
// past the end.
std::vector<std::uint8_t> EncodeAdpcm(const std::vector<std::int16_t>& pcm, std::size_t loopStart = kNoLoop);

// Decodes every block in order with the chip's arithmetic, history carried from block
// to block and starting at 0 (what a voice keyed on at the first block plays up to the
// last, without interpolation).
std::vector<std::int16_t> DecodeAdpcm(const std::vector<std::uint8_t>& blocks);

}  // namespace sound
