// The main processor's DMA controller: channels 0 (VIF0), 1 (VIF1), 2 (GIF, PATH3),
// 3 (from the image unit), 4 (to the image unit), 8 (from the scratchpad) and 9 (to the
// scratchpad).
//
// Modelled: the channel registers (CHCR, MADR, QWC, TADR, ASR0, ASR1, SADR) and the
// global ones (D_CTRL with its enable bit, D_STAT with the channel-end flags, which a
// write of 1 clears, and the masks, which a write of 1 toggles; D_PCR, D_SQWC, D_RBSR,
// D_RBOR kept); normal mode; source chain mode with the tags REFE, CNT, NEXT, REF,
// REFS, CALL (two-level stack in ASR0/ASR1), RET and END, the tag's IRQ bit with
// CHCR.TIE, a start with QWC > 0 that first sends MADR's data under the last tag, tag
// transfer (the tag's upper 64 bits go to the VIF as two VIF codes); the end of a
// transfer: STR cleared, the channel's D_STAT flag set and the channel's DMA-end
// interrupt raised (host::RaiseDmac).
//
// The image unit's channels run on its demand: channel 4 (source chain or normal mode)
// fills the unit's input FIFO whenever the unit reads it empty, at once and inside that
// read (platform/ipu/Ipu.h); channel 3 (normal mode) takes the unit's output into memory
// as the unit sends it, and ends when its count is done.
//
// Timing: a write that starts a channel schedules a machine event at the present time
// (main processor, interrupt context); the event runs the channel until it ends or
// until VIF1 (VIF0) stalls on an interrupt bit. The VIF's resume (FBRST.STC) schedules
// the next run. No virtual time passes during a transfer, so runs are deterministic.
//
// host: every address a channel reads or writes is resolved inside console memory; a
// tag or data outside it is a device fault whose report names the channel, the chain's
// start and the tag. A third nested CALL is a fault too (the console's behaviour is
// undefined). Destination chain and interleave modes, VIF1 to memory and the MFIFO are
// not used by the program and are reported once.
#pragma once

#include <cstdint>

namespace host::dma {

inline constexpr int kChannels = 10;

void WriteRegister32(std::uint32_t address, std::uint32_t value);
std::uint32_t ReadRegister32(std::uint32_t address);

// True from a start until the channel's transfer has ended.
bool ChannelBusy(int channel);

// A fresh machine (and the library's reset): every channel idle, registers cleared,
// D_CTRL with DMA enabled.
void Reset();

}  // namespace host::dma
