/*
 * Loads one sample bank and frees it again. The record is allocated in module memory and the whole
 * file is read. The sample data after the header is optionally uploaded into sound memory, and the
 * file image is optionally kept. SndBank_Free releases the record and any kept image.
 */
#include "sonra/SndBank.h"

#include <cstdio>

#include "platform/iop/iopkernel.h"
#include "sonra/SndFile.h"
#include "sonra/SndIopMem.h"
#include "sonra/SndSpuMem.h"

SndSample* SndBank_Load(const snd::SndBankEntry& entry, int flags) {
  auto* bank = static_cast<SndSample*>(SndIopMem_Alloc(sizeof(SndSample)));
  if (bank == nullptr) return nullptr;
  *bank = SndSample{entry.word0, entry.flag, entry.rate, 0, 0, nullptr, 1024};
  int size = 0;
  auto* data = static_cast<std::uint8_t*>(SndFile_ReadWhole(entry.name, &size));
  if (data == nullptr) {
    // The bank stays null and its effects silent, as the module has it; a person is told
    // which file is missing.
    std::fprintf(stderr, "sonra: the sound bank %s cannot be read: its effects are silent\n", entry.name);
    SndIopMem_Free(bank);
    return nullptr;
  }
  bank->fileSize = static_cast<std::uint32_t>(size);
  // A short file sets the address to 0, so the short-header check below only prints its message on
  // this failure path.
  if (flags & kSndBankUpload) {
    // mend: a file shorter than its header would upload a negative length; refused.
    const std::uint32_t address =
        size < static_cast<int>(snd::kSndBankHeaderBytes) ? 0 : SndSpuMem_Alloc(static_cast<std::uint32_t>(size) + 64);
    if (address == 0 ||
        SndBank_Upload(data + snd::kSndBankHeaderBytes, address, static_cast<std::uint32_t>(size) - snd::kSndBankHeaderBytes) < 0) {
      if (size < static_cast<int>(snd::kSndBankHeaderBytes))
        iop::printf("sonra: %s is shorter than its %u-byte header\n", entry.name, snd::kSndBankHeaderBytes);
      SndIopMem_Free(data);
      SndIopMem_Free(bank);
      return nullptr;
    }
    bank->spuAddress = address;
  }
  // Without kSndBankKeep the file is freed here and image stays null. With neither flag set, the
  // record carries only the entry's fields and the file size.
  if (flags & kSndBankKeep)
    bank->image = data;
  else
    SndIopMem_Free(data);
  return bank;
}

void SndBank_Free(SndSample* bank) {
  if (bank == nullptr) return;
  if (bank->image != nullptr) SndIopMem_Free(bank->image);
  SndIopMem_Free(bank);
}

void SndBank_SetVolume(SndSample* bank, int volume) {
  // A null bank or a volume outside 0-1024 is ignored, and the old level is kept.
  if (bank != nullptr && volume >= 0 && volume <= 1024) bank->level = static_cast<std::uint16_t>(volume);
}
