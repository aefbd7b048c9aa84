/*
 * Implements the main processor's CD/DVD library. Every call opens a HostCodeScope and forwards to
 * the drive model with Cpu::Ee. Before a read, the caller's buffer is checked against console
 * memory and the read mode against the one modelled sector size; a failed check is reported
 * through host::Fault rather than returned as an error. Initialisation and the media mode only
 * report success.
 */
#include "platform/cd/libcdvd.h"

#include "platform/cd/CdDrive_local.h"
#include "platform/machine/EeGameCode.h"
#include "platform/machine/Machine.h"
#include "platform/mem/ConsoleMemory.h"

namespace cd = host::cd::detail;

namespace {

// The drive writes into console memory only; anything else is a fault of the caller.
void CheckBuffer(const char* call, const void* buf, u64 sectors) {
  // sectors is 64-bit, so a 32-bit count times 2048 cannot wrap.
  const u64 bytes = sectors * host::cd::kSectorSize;
  // Zero sectors skip the check whatever the buffer is. The size limit is tested before the
  // narrowing cast to std::size_t.
  if (bytes > 0 && (bytes > host::kEeRamEnd || !host::IsConsoleMemory(buf, static_cast<std::size_t>(bytes)))) {
    host::Fault("%s: the buffer %p of %llu bytes is not console memory", call, buf,
                static_cast<unsigned long long>(bytes));
  }
}

void CheckMode(const char* call, const sceCdRMode* mode) {
  // A null mode is accepted as 2048-byte sectors.
  if (mode && mode->datapattern != SCECdSecS2048) {
    host::Fault("%s: data pattern %d is not modelled (only 2048-byte sectors)", call, mode->datapattern);
  }
}

}  // namespace

// Each call is host code from its entry (platform/machine/EeGameCode.h).
int sceCdInit(int mode) {
  // The mode is ignored; every mode gets 1.
  host::HostCodeScope hostCode;
  return 1;
}

int sceCdMmode(int media) {
  host::HostCodeScope hostCode;
  return 1;
}

int sceCdDiskReady(int mode) {
  host::HostCodeScope hostCode;
  if (mode == 0) {
    cd::WaitReady(host::Cpu::Ee, "sceCdDiskReady");
    return SCECdComplete;
  }
  return cd::Ready() ? SCECdComplete : SCECdNotReady;
}

int sceCdSearchFile(sceCdlFILE* fp, const char* name) {
  host::HostCodeScope hostCode;
  return cd::Search(name, fp) ? 1 : 0;
}

int sceCdRead(u32 lsn, u32 sectors, void* buf, sceCdRMode* mode) {
  host::HostCodeScope hostCode;
  CheckMode("sceCdRead", mode);
  CheckBuffer("sceCdRead", buf, sectors);
  // 1 means the drive took the request. A refusal returns 0 only after the spin wait below.
  if (cd::StartRead(lsn, sectors, buf)) return 1;
  // host: callers ask again at once after a refusal; let the machine run on to its next
  // event meanwhile, so the read in flight can end.
  host_SpinWait();
  return 0;
}

int sceCdSync(int mode) {
  host::HostCodeScope hostCode;
  if (mode == 0) {
    cd::WaitIdle(host::Cpu::Ee, "sceCdSync");
    return 0;
  }
  return cd::ReadInFlight() ? 1 : 0;
}

int sceCdGetError() {
  host::HostCodeScope hostCode;
  return cd::Error(host::Cpu::Ee);
}

int sceCdStatus() {
  host::HostCodeScope hostCode;
  return cd::Status();
}

int sceCdStInit(u32 bufmax, u32 bankmax, u32 iopBufAddr) {
  host::HostCodeScope hostCode;
  const u64 bytes = static_cast<u64>(bufmax) * host::cd::kSectorSize;
  // Bounding the size first keeps the cast to 32 bits below from wrapping a huge bufmax.
  if (bytes > host::kIopRamSize) return 0;
  auto* ring = static_cast<std::uint8_t*>(host::IopPointer(iopBufAddr, static_cast<std::uint32_t>(bytes)));
  return cd::StInit(host::Cpu::Ee, ring, bufmax, bankmax) ? 1 : 0;
}

int sceCdStStart(u32 lsn, sceCdRMode* mode) {
  host::HostCodeScope hostCode;
  CheckMode("sceCdStStart", mode);
  return cd::StStart(host::Cpu::Ee, lsn) ? 1 : 0;
}

int sceCdStRead(u32 sectors, void* buf, u32 mode, u32* err) {
  host::HostCodeScope hostCode;
  CheckBuffer("sceCdStRead", buf, sectors);
  // Only mode STMBLK (0) waits for every sector requested.
  return cd::StRead(host::Cpu::Ee, sectors, static_cast<std::uint8_t*>(buf), mode == STMBLK, err);
}

int sceCdStStop() {
  host::HostCodeScope hostCode;
  return cd::StStop(host::Cpu::Ee) ? 1 : 0;
}

int sceCdStSeek(u32 lsn) {
  host::HostCodeScope hostCode;
  return cd::StSeek(host::Cpu::Ee, lsn) ? 1 : 0;
}

int sceCdStStat() {
  host::HostCodeScope hostCode;
  return cd::StStat(host::Cpu::Ee);
}

int sceCdReadClock(sceCdCLOCK* rtc) {
  host::HostCodeScope hostCode;
  // The clock is read into rtc, and the call returns 1.
  cd::ReadClock(rtc);
  return 1;
}
