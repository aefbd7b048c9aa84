// The image processing unit as the movie library uses it: its input FIFO, which DMA
// channel 4 (to the unit) fills from memory, and its output, which DMA channel 3 (from
// the unit) writes to memory. The decoding itself is the library's (platform/mpeg).
//
// Modelled:
// - the input FIFO of 8 quadwords with its count (IPU_CTRL.IFC, IPU_BP.IFC) and the bit
//   position in its first quadword (IPU_BP.BP); the decoder reads it byte by byte, so
//   the bit position moves in steps of 8;
// - IPU_CTRL.RST (a write of bit 30) empties the FIFO and sets the bit position to 0;
//   the BCLR command (IPU_CMD, code 0) does the same and then sets the bit position to
//   the command's low 7 bits (rounded up to a whole byte);
// - channel 4 refills the FIFO whenever it has room: the DMA controller runs the
//   channel at once, inside the read that emptied the FIFO, so a decoder never waits
//   for a transfer that memory already holds;
// - the output goes through channel 3 in normal mode into memory as the channel's
//   registers say.
// Not modelled: the unit's own decoding commands (the library decodes on the host), the
// output FIFO's count, IPU_TOP (reads 0) and the unit's interrupt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace host::ipu {

inline constexpr int kFifoQuadwords = 8;

// IPU_CMD, IPU_CTRL, IPU_BP, IPU_TOP.
void WriteRegister32(std::uint32_t address, std::uint32_t value);
std::uint32_t ReadRegister32(std::uint32_t address);

// ---- The DMA controller's side -----------------------------------------------------------
// Quadwords the input FIFO can take now.
int InputRoom();
// Appends quadwords (16 bytes each) to the input FIFO; no more than InputRoom().
void PushInput(const std::uint8_t* data, int quadwords);
// The controller's way to run channel 4 into the FIFO (set at its reset).
void SetInputRefill(std::function<void()> refill);
// The controller's way to take output on channel 3: writes bytes at the channel's
// address and returns how many it took (set at its reset).
void SetOutputSink(std::function<std::size_t(const std::uint8_t*, std::size_t)> sink);

// ---- The library's side ----------------------------------------------------------------
// Reads up to size bytes of input, refilling the FIFO from channel 4 as it empties.
// -> the bytes read (fewer when channel 4 has stopped and the FIFO is empty).
std::size_t ReadInput(std::uint8_t* to, std::size_t size);
// Bytes the FIFO holds that have not been read.
std::size_t InputBytes();
// Sends bytes out on channel 3. -> the bytes the channel took.
std::size_t WriteOutput(const std::uint8_t* from, std::size_t size);

// A fresh machine: the FIFO empty, the bit position 0 (the hooks stay).
void Reset();

}  // namespace host::ipu
