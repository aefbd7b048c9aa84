/*
 * The DMA library's calls become register writes on the controller (Dmac.cpp) at the channel's
 * base plus the register's offset, as a program would make them. The handles are ten fixed structs
 * whose id indexes the base table.
 */
#include "platform/dma/libdma.h"

#include "platform/dma/Dmac.h"
#include "platform/hwreg/HwRegisters.h"
#include "platform/machine/EeGameCode.h"
#include "platform/machine/Machine.h"
#include "platform/mem/ConsoleMemory.h"

namespace {

// Handles whose id equals their index, so sceDmaGetChan returns the same pointer each time.
sceDmaChan g_channels[host::dma::kChannels] = {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}};

std::uint32_t Base(int id) {
  // Channel base addresses; MADR, QWC and TADR sit at +0x10, +0x20 and +0x30.
  static const std::uint32_t bases[host::dma::kChannels] = {0x10008000, 0x10009000, 0x1000a000, 0x1000b000,
                                                             0x1000b400, 0x1000c000, 0x1000c400, 0x1000c800,
                                                             0x1000d000, 0x1000d400};
  return bases[id];
}

bool Valid(const sceDmaChan* channel) {
  return channel != nullptr && channel->id >= 0 && channel->id < host::dma::kChannels;
}

}  // namespace

// Each call is host code from its entry (platform/machine/EeGameCode.h).
sceDmaChan* sceDmaGetChan(int id) {
  host::HostCodeScope hostCode;
  if (id < 0 || id >= host::dma::kChannels) return nullptr;
  return &g_channels[id];
}

int sceDmaReset(int mode) {
  host::HostCodeScope hostCode;
  host::dma::Reset();
  // Reset leaves DMA enabled; mode 0 then clears D_CTRL, so no channel runs until it is enabled
  // again.
  if (mode == 0) host::dma::WriteRegister32(D_CTRL, 0);
  return 0;
}

int sceDmaSend(sceDmaChan* channel, const void* tag) {
  host::HostCodeScope hostCode;
  if (!Valid(channel) || host::dma::ChannelBusy(channel->id)) return -1;
  const host::ee_addr address = host::EeAddress(tag);
  if (address == 0) return -1;
  const std::uint32_t base = Base(channel->id);
  // QWC 0 first, so the chain starts at the tag instead of sending MADR's data.
  host::dma::WriteRegister32(base + 0x20, 0);        // QWC
  host::dma::WriteRegister32(base + 0x30, address);  // TADR
  const std::uint32_t tte = channel->id <= 1 ? 0x40 : 0;
  // 0x105 is DIR, MOD 1 (chain) and STR; 0x40 adds TTE on the VIF channels.
  host::dma::WriteRegister32(base, 0x105 | tte);  // from memory, chain, start
  return 0;
}

int sceDmaSendN(sceDmaChan* channel, const void* addr, int qwc) {
  host::HostCodeScope hostCode;
  if (!Valid(channel) || host::dma::ChannelBusy(channel->id) || qwc < 0 || qwc > 0xffff) return -1;
  const host::ee_addr address = host::EeAddress(addr);
  if (address == 0) return -1;
  const std::uint32_t base = Base(channel->id);
  host::dma::WriteRegister32(base + 0x10, address);  // MADR
  host::dma::WriteRegister32(base + 0x20, static_cast<std::uint32_t>(qwc));
  // 0x101 is DIR and STR, with MOD 0 (normal).
  host::dma::WriteRegister32(base, 0x101);  // normal mode, start
  return 0;
}

int sceDmaSync(sceDmaChan* channel, int mode, int timeout) {
  host::HostCodeScope hostCode;
  if (!Valid(channel)) return -1;
  // Timeout 3 spins three times, then returns -1 at the fourth check; mode 1 returns -1 at once
  // when busy.
  for (int turns = 0; host::dma::ChannelBusy(channel->id); ++turns) {
    if (mode != 0 || (timeout > 0 && turns >= timeout)) return -1;
    host_SpinWait();
  }
  return 0;
}
