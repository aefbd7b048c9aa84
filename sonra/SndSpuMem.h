// Sound memory for the module's samples: a bump allocator from 0x5100 up to 0x1BFFFF (the
// effect work areas lie above), never freed, and the upload of sample data.
#pragma once

#include <cstdint>

// Rounds up to 64 bytes. -> the address, or 0 when it does not fit (nothing changes).
std::uint32_t SndSpuMem_Alloc(std::uint32_t bytes);
std::uint32_t SndSpuMem_BytesLeft();
// Transfers bytes from module memory to sound memory at address (voice transfer on
// channel 1 by I/O) and waits for its end. -> 1, or -1 when the library refuses it.
int SndBank_Upload(const void* data, std::uint32_t address, std::uint32_t bytes);

// host: the module's fresh state.
void SndSpuMem_ResetData();
