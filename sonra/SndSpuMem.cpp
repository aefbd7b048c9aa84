/*
 * Hands out sound-memory addresses by moving a cursor up and counting down the bytes left. Nothing
 * is ever given back; only SndSpuMem_ResetData rewinds both. SndBank_Upload copies sample data to
 * an address obtained here.
 */
#include "sonra/SndSpuMem.h"

#include "platform/libsd/libsd.h"
#include "sonra/snd_SoundFiles.h"

namespace {

std::uint32_t g_Next = snd::kSndSpuMemStart;
std::uint32_t g_Left = snd::kSndSpuMemBytes;

}  // namespace

std::uint32_t SndSpuMem_Alloc(std::uint32_t bytes) {
  // The rounding is done in 64 bits so a size near 4 GiB cannot wrap. For example, 100 becomes 128
  // and 64 stays 64.
  const std::uint64_t rounded = (static_cast<std::uint64_t>(bytes) + 63) / 64 * 64;
  if (rounded > g_Left) return 0;
  const std::uint32_t address = g_Next;
  g_Next += static_cast<std::uint32_t>(rounded);
  g_Left -= static_cast<std::uint32_t>(rounded);
  return address;
}

std::uint32_t SndSpuMem_BytesLeft() { return g_Left; }

int SndBank_Upload(const void* data, std::uint32_t address, std::uint32_t bytes) {
  sceSdSetAddr(SD_A_TSA | SD_CORE_1, address);
  if (sceSdVoiceTrans(1, SD_TRANS_MODE_WRITE | SD_TRANS_BY_IO, static_cast<std::uint8_t*>(const_cast<void*>(data)),
                      address, bytes) < 0)
    return -1;
  sceSdVoiceTransStatus(1, SD_TRANS_STATUS_WAIT);
  return 1;
}

void SndSpuMem_ResetData() {
  g_Next = snd::kSndSpuMemStart;
  g_Left = snd::kSndSpuMemBytes;
}
