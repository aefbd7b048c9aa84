/*
 * Encodes 16-bit PCM as 4-bit ADPCM in 16-byte blocks of 28 samples, and decodes such blocks back
 * to PCM. EncodeAdpcm runs TryBlock for every filter and shift pair on each block and keeps the
 * trial with the least squared error. The history (s1, s2) left by the chosen trial is the start
 * of the next block's trials, so blocks must be encoded in order. DecodeAdpcm starts its history
 * at zero and runs the platform's block decoder over each whole block.
 */
#include "tools/sound/AdpcmEncoder.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/spu2/Spu2Adpcm.h"

namespace sound {

namespace {

namespace adpcm = host::spu2;

// The result of one filter and shift attempt. s1 and s2 are written only when all 28 samples
// finish.
struct Trial {
  std::uint8_t nibbles[kBlockSamples] = {};
  std::int64_t error = 0;
  int s1 = 0, s2 = 0;  // the history after the block
};

// One block with a given filter and shift: each sample takes the nibble nearest to what
// is left after the prediction, and the decoded value becomes the history.
void TryBlock(const std::int16_t* in, int filter, int shift, int s1, int s2, std::int64_t bestSoFar, Trial* t) {
  t->error = 0;
  // For example, shift 12 gives a unit of 1 and shift 0 gives 4096.
  const int unit = 1 << (12 - shift);  // what one step of the nibble adds
  for (std::size_t i = 0; i < kBlockSamples; ++i) {
    const int predicted = (adpcm::kAdpcmFilter[filter][0] * s1 + adpcm::kAdpcmFilter[filter][1] * s2 + 32) >> 6;
    const int want = in[i] - predicted;
    // Rounds half away from zero. With unit 4, want 6 gives (6+2)/4 = 2, and want -6 gives -2.
    int n = want >= 0 ? (want + unit / 2) / unit : -((-want + unit / 2) / unit);
    n = n < -8 ? -8 : n > 7 ? 7 : n;
    int out = adpcm::AdpcmDecodeSample(n, shift, filter, s1, s2);
    // Clamping at full scale can make the next nibble nearer: try the neighbours.
    for (int m : {n - 1, n + 1}) {
      if (m < -8 || m > 7) continue;
      const int o = adpcm::AdpcmDecodeSample(m, shift, filter, s1, s2);
      if (std::abs(o - in[i]) < std::abs(out - in[i])) {
        n = m;
        out = o;
      }
    }
    const std::int64_t diff = out - in[i];
    t->error += diff * diff;
    // Keeps the two's-complement low nibble, so -3 is stored as 0xD.
    t->nibbles[i] = static_cast<std::uint8_t>(n & 0x0F);
    s2 = s1;
    s1 = out;
    // An aborted trial keeps stale s1 and s2, but its error is at least bestSoFar, so the caller's
    // strict comparison never picks it.
    if (t->error >= bestSoFar) return;  // cannot win
  }
  t->s1 = s1;
  t->s2 = s2;
}

}  // namespace

std::vector<std::uint8_t> EncodeAdpcm(const std::vector<std::int16_t>& pcm, std::size_t loopStart) {
  // Rounds up. For example, 57 samples make (57+27)/28 = 3 blocks.
  const std::size_t blocks = pcm.empty() ? 1 : (pcm.size() + kBlockSamples - 1) / kBlockSamples;
  const bool loops = loopStart != kNoLoop;
  if (loops && (loopStart % kBlockSamples != 0 || loopStart >= blocks * kBlockSamples))
    throw std::invalid_argument("an ADPCM loop must start at a block's first sample, inside the sample");
  // With no loop this is one past the last block, so no block gets the loop-start flag or the
  // single-filter restriction.
  const std::size_t loopBlock = loops ? loopStart / kBlockSamples : blocks;

  std::vector<std::int16_t> padded(pcm);
  padded.resize(blocks * kBlockSamples, 0);
  std::vector<std::uint8_t> out(blocks * kBlockBytes, 0);
  int s1 = 0, s2 = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::int16_t* in = &padded[b * kBlockSamples];
    Trial best, trial;
    // Starts at the largest value, so the first trial that completes always becomes the best.
    best.error = INT64_MAX;
    int bestFilter = 0, bestShift = 0;
    const int filters = b == loopBlock ? 1 : adpcm::kAdpcmFilters;
    for (int filter = 0; filter < filters; ++filter)
      for (int shift = 0; shift < adpcm::kAdpcmShifts; ++shift) {
        TryBlock(in, filter, shift, s1, s2, best.error, &trial);
        if (trial.error < best.error) {
          best = trial;
          bestFilter = filter;
          bestShift = shift;
        }
      }
    std::uint8_t* block = &out[b * kBlockBytes];
    block[0] = static_cast<std::uint8_t>(bestFilter << 4 | bestShift);
    std::uint8_t flags = 0;
    if (b == loopBlock) flags |= adpcm::kAdpcmLoopStart;
    // A single-block looping sample gets the start, end and loop flags on the same block.
    if (b + 1 == blocks) flags |= loops ? adpcm::kAdpcmLoopEnd | adpcm::kAdpcmLoop : adpcm::kAdpcmLoopEnd;
    block[1] = flags;
    for (std::size_t i = 0; i < kBlockSamples; i += 2)
      block[2 + i / 2] = static_cast<std::uint8_t>(best.nibbles[i] | best.nibbles[i + 1] << 4);
    s1 = best.s1;
    s2 = best.s2;
  }
  return out;
}

std::vector<std::int16_t> DecodeAdpcm(const std::vector<std::uint8_t>& blocks) {
  // A trailing part of a block is ignored. For example, 40 bytes decode as 2 blocks, or 56
  // samples.
  std::vector<std::int16_t> out(blocks.size() / kBlockBytes * kBlockSamples);
  int s1 = 0, s2 = 0;
  for (std::size_t b = 0; b < blocks.size() / kBlockBytes; ++b)
    adpcm::AdpcmDecodeBlock(&blocks[b * kBlockBytes], &out[b * kBlockSamples], s1, s2);
  return out;
}

}  // namespace sound
