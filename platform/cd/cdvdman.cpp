/*
 * Implements the I/O processor's CD/DVD driver calls by forwarding each one to the drive model in
 * host::cd::detail, passing Cpu::Iop wherever the model takes the calling processor. Unlike the
 * main processor's library, these calls open no host-code scope, and the streaming ring is checked
 * against I/O-processor memory rather than console memory.
 */
#include "platform/cd/cdvdman.h"

#include "platform/cd/CdDrive_local.h"
#include "platform/mem/ConsoleMemory.h"

namespace cd = host::cd::detail;

namespace iop {

// Mode 0 blocks until the disc is ready, then always reports SCECdComplete; any other mode only
// polls.
int sceCdDiskReady(int mode) {
  if (mode == 0) {
    cd::WaitReady(host::Cpu::Iop, "sceCdDiskReady");
    return SCECdComplete;
  }
  return cd::Ready() ? SCECdComplete : SCECdNotReady;
}

int sceCdSearchFile(sceCdlFILE* fp, const char* name) { return cd::Search(name, fp) ? 1 : 0; }

int sceCdGetError() { return cd::Error(host::Cpu::Iop); }

int sceCdStatus() { return cd::Status(); }

int sceCdSync(int mode) {
  if (mode == 0) {
    cd::WaitIdle(host::Cpu::Iop, "sceCdSync");
    return 0;
  }
  // Any non-zero mode polls: 1 while a read is in flight, else 0.
  return cd::ReadInFlight() ? 1 : 0;
}

int sceCdStInit(u32 bufmax, u32 bankmax, void* buffer) {
  // The drive fills the ring by DMA: it must lie in I/O-processor memory.
  const std::uint64_t bytes = static_cast<std::uint64_t>(bufmax) * host::cd::kSectorSize;
  const auto* base = host::IopRam();
  const auto* ring = static_cast<const std::uint8_t*>(buffer);
  // A ring that does not fit returns 0 without reaching the drive model. For example, with bufmax
  // 2 (4096 bytes), a ring starting 4096 bytes before the end of I/O-processor RAM fits exactly,
  // while bufmax 3 is refused.
  if (!base || !ring || ring < base || bytes > host::kIopRamSize ||
      static_cast<std::uint64_t>(ring - base) + bytes > host::kIopRamSize) {
    return 0;
  }
  return cd::StInit(host::Cpu::Iop, static_cast<std::uint8_t*>(buffer), bufmax, bankmax) ? 1 : 0;
}

int sceCdStStart(u32 lsn, sceCdRMode* mode) {
  // A null mode is accepted and streams 2048-byte sectors.
  if (mode && mode->datapattern != SCECdSecS2048) {
    host::Fault("sceCdStStart: data pattern %d is not modelled (only 2048-byte sectors)", mode->datapattern);
  }
  return cd::StStart(host::Cpu::Iop, lsn) ? 1 : 0;
}

int sceCdStRead(u32 sectors, void* buf, u32 mode, u32* err) {
  // Only mode STMBLK (0) blocks; every other value reads without waiting.
  return cd::StRead(host::Cpu::Iop, sectors, static_cast<std::uint8_t*>(buf), mode == STMBLK, err);
}

int sceCdStStop() { return cd::StStop(host::Cpu::Iop) ? 1 : 0; }

int sceCdStSeek(u32 lsn) { return cd::StSeek(host::Cpu::Iop, lsn) ? 1 : 0; }

int sceCdStStat() { return cd::StStat(host::Cpu::Iop); }

sceCdCBFunc sceCdCallback(sceCdCBFunc function) { return cd::SetIopCallback(function); }

}  // namespace iop
