// Sample banks: a bank file (.vag) read from the disc, its sample data (after the
// 64-byte header) uploaded into sound memory, with the rate and flags of its bank table
// entry and a volume. The record is what the voice layer plays (SndSample).
#pragma once

#include <cstdint>

#include "sonra/snd_SoundFiles.h"

struct SndSample {
  std::uint32_t word0;       // from the bank table entry, carried
  std::uint32_t flag;        // likewise
  std::uint32_t rate;        // sample rate in Hz
  std::uint32_t fileSize;    // bytes of the file
  std::uint32_t spuAddress;  // sound-memory address of the sample data, 0 for none
  void* image;               // the file kept in module memory, or null
  std::uint16_t level;       // 0-1024, 1024 full
};

inline constexpr int kSndBankUpload = 1;  // upload the samples into sound memory
inline constexpr int kSndBankKeep = 2;    // keep the file's image in module memory

// -> the bank, or null (everything taken is given back). A file shorter than its
// 64-byte header is refused.
SndSample* SndBank_Load(const snd::SndBankEntry& entry, int flags);
void SndBank_Free(SndSample* bank);
// Sets the volume when it is at most 1024.
void SndBank_SetVolume(SndSample* bank, int volume);
