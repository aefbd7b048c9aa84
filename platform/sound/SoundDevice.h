// The sound processor on the machine: the SPU2 model (platform/spu2) stepped by the
// machine clock, the I/O processor's two sound DMA channels, and where the output goes.
// The sound library (platform/libsd) is its one user on the console's side.
//
// Clock: output sample n falls due at n x 62500 / 3 ns of machine time (48 kHz). The
// chip is brought up to the present (every sample due by host::Now()) before each
// register access and transfer, and by its own events: the end of each half of a block
// transfer and, while a window plays the sound, every 10 ms. Nothing else moves it, in
// virtual time and in real time alike, so the same machine time gives the same sound.
//
// DMA channels: channel 0 is the I/O processor's DMA 4 (core 0, interrupt line 36),
// channel 1 its DMA 7 (core 1, line 40). A voice transfer moves bytes between
// I/O-processor memory and sound memory in a fixed machine time and raises the line at
// its end. A block transfer feeds the core's AutoDMA input from a buffer in
// I/O-processor memory, 1024 bytes each time the core takes a block, looping over the
// buffer's two halves; the line is raised each time the core has taken a half's last
// block. An address range outside the I/O processor's 2 MB is a device fault.
//
// Output: core 1's output, from boot to the stop, goes to the --sound file (a 48 kHz
// 16-bit stereo WAV, complete after any stop, the fatal error screen's included) or,
// in a window, to the audio ring (platform/sound/SoundOutput.h) that the window plays.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/machine/MachineOptions.h"
#include "platform/spu2/Spu2.h"

namespace host::sound {

inline constexpr int kChannels = 2;
inline constexpr int kIntrLine[kChannels] = {36, 40};  // the channels' DMA interrupt lines

// Machine time of a voice transfer: a set-up plus a time per byte.
inline constexpr std::uint64_t kTransferSetupNs = 10'000;
inline constexpr std::uint64_t kTransferByteNs = 50;

// The machine time at which output sample n falls due, and the number of samples due
// by machine time t.
inline constexpr std::uint64_t SampleTime(std::uint64_t n) { return (n * 62500 + 2) / 3; }
inline constexpr std::uint64_t SamplesDue(std::uint64_t t) { return t * 3 / 62500 + 1; }

// The device's entry in the boot's device resets: a fresh chip and channels, the WAV
// file opened (a file that cannot be written fails the boot) or the ring readied.
bool ResetAtBoot(const MachineOptions& options, std::string* error);
// The machine stopped at machine time stopNs: the output is completed up to then and
// the WAV file closed.
void FinishAtStop(std::uint64_t stopNs);

// The chip's registers by offset from the register base (IOP 0x1F900000).
std::uint16_t ReadRegister(std::uint32_t offset);
void WriteRegister(std::uint32_t offset, std::uint16_t value);

// Voice transfer: bytes between iopAddress and sound memory byte address spuAddress
// (toSpu: into sound memory). -> 0, or -1 while the channel has a transfer running.
// The data moves at the end, kTransferSetupNs + bytes x kTransferByteNs later.
int StartVoiceTransfer(int channel, bool toSpu, std::uint32_t iopAddress, std::uint32_t spuAddress,
                       std::uint32_t bytes);
bool VoiceTransferBusy(int channel);
// The machine time the channel's voice transfer ends (0 when none runs).
std::uint64_t VoiceTransferEnd(int channel);

// Looping block transfer of [iopAddress, iopAddress + bytes) into core `channel`'s
// input; each half must be whole 1024-byte blocks. -> 0, or -1 while the channel has a
// transfer running or when the size is not a multiple of 2048.
// startOffset: the first block to send, as a byte offset into the buffer (rounded down to
// a block).
int StartBlockTransfer(int channel, std::uint32_t iopAddress, std::uint32_t bytes, std::uint32_t startOffset = 0);
void StopBlockTransfer(int channel);
bool BlockTransferRunning(int channel);
// The I/O-processor address of the next block the transfer will send.
std::uint32_t BlockTransferAddress(int channel);
// Halves ended since the last call (what the library's interrupt handler acknowledges).
int TakeEndedHalves(int channel);

// The chip brought up to the present, for tests and the benchmark's set-up.
void WithChip(const std::function<void(spu2::Spu2& chip)>& fn);

}  // namespace host::sound
