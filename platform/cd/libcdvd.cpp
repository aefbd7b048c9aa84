#include "platform/cd/libcdvd.h"

#include "platform/cd/CdDrive_local.h"
#include "platform/machine/Machine.h"
#include "platform/mem/ConsoleMemory.h"

namespace cd = host::cd::detail;

namespace {

// The drive writes into console memory only; anything else is a fault of the caller.
void CheckBuffer(const char* call, const void* buf, u64 sectors) {
  const u64 bytes = sectors * host::cd::kSectorSize;
  if (bytes > 0 && (bytes > host::kEeRamEnd || !host::IsConsoleMemory(buf, static_cast<std::size_t>(bytes)))) {
    host::Fault("%s: the buffer %p of %llu bytes is not console memory", call, buf,
                static_cast<unsigned long long>(bytes));
  }
}

void CheckMode(const char* call, const sceCdRMode* mode) {
  if (mode && mode->datapattern != SCECdSecS2048) {
    host::Fault("%s: data pattern %d is not modelled (only 2048-byte sectors)", call, mode->datapattern);
  }
}

}  // namespace

int sceCdInit(int mode) { return 1; }

int sceCdMmode(int media) { return 1; }

int sceCdDiskReady(int mode) {
  if (mode == 0) {
    cd::WaitReady(host::Cpu::Ee, "sceCdDiskReady");
    return SCECdComplete;
  }
  return cd::Ready() ? SCECdComplete : SCECdNotReady;
}

int sceCdSearchFile(sceCdlFILE* fp, const char* name) { return cd::Search(name, fp) ? 1 : 0; }

int sceCdRead(u32 lsn, u32 sectors, void* buf, sceCdRMode* mode) {
  CheckMode("sceCdRead", mode);
  CheckBuffer("sceCdRead", buf, sectors);
  if (cd::StartRead(lsn, sectors, buf)) return 1;
  // host: callers ask again at once after a refusal; let the machine run on to its next
  // event meanwhile, so the read in flight can end.
  host_SpinWait();
  return 0;
}

int sceCdSync(int mode) {
  if (mode == 0) {
    cd::WaitIdle(host::Cpu::Ee, "sceCdSync");
    return 0;
  }
  return cd::ReadInFlight() ? 1 : 0;
}

int sceCdGetError() { return cd::Error(host::Cpu::Ee); }

int sceCdStatus() { return cd::Status(); }

int sceCdStInit(u32 bufmax, u32 bankmax, u32 iopBufAddr) {
  const u64 bytes = static_cast<u64>(bufmax) * host::cd::kSectorSize;
  if (bytes > host::kIopRamSize) return 0;
  auto* ring = static_cast<std::uint8_t*>(host::IopPointer(iopBufAddr, static_cast<std::uint32_t>(bytes)));
  return cd::StInit(host::Cpu::Ee, ring, bufmax, bankmax) ? 1 : 0;
}

int sceCdStStart(u32 lsn, sceCdRMode* mode) {
  CheckMode("sceCdStStart", mode);
  return cd::StStart(host::Cpu::Ee, lsn) ? 1 : 0;
}

int sceCdStRead(u32 sectors, void* buf, u32 mode, u32* err) {
  CheckBuffer("sceCdStRead", buf, sectors);
  return cd::StRead(host::Cpu::Ee, sectors, static_cast<std::uint8_t*>(buf), mode == STMBLK, err);
}

int sceCdStStop() { return cd::StStop(host::Cpu::Ee) ? 1 : 0; }

int sceCdStSeek(u32 lsn) { return cd::StSeek(host::Cpu::Ee, lsn) ? 1 : 0; }

int sceCdStStat() { return cd::StStat(host::Cpu::Ee); }

int sceCdReadClock(sceCdCLOCK* rtc) {
  cd::ReadClock(rtc);
  return 1;
}
