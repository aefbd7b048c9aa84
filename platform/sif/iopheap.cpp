#include "platform/sif/iopheap.h"

#include "platform/iop/iopkernel.h"
#include "platform/machine/EeGameCode.h"
#include "platform/mem/ConsoleMemory.h"
#include "platform/sif/SifLink_local.h"

using namespace host::sif::detail;

namespace {

bool Initialised() {
  Guard guard(g_mutex);
  return g_link.eeHeap;
}

}  // namespace

int sceSifInitIopHeap() {
  host::HostCodeScope hostCode;
  Guard guard(g_mutex);
  g_link.eeHeap = true;
  LogLocked("init heap");
  return 0;
}

// host: on the console each heap call is a remote call to the I/O processor's heap
// service; here it takes the block from the I/O processor's system memory at once.
u32 sceSifAllocIopHeap(u32 size) {
  host::HostCodeScope hostCode;
  if (!Initialised() || size == 0) return 0;
  std::uint8_t* ram = host::IopRam();
  void* block = iop::AllocSysMemory(iop::ALLOC_FIRST, size, nullptr);
  if (!block || !ram) return 0;
  return static_cast<u32>(static_cast<std::uint8_t*>(block) - ram);
}

int sceSifFreeIopHeap(u32 addr) {
  host::HostCodeScope hostCode;
  if (!Initialised() || addr >= host::kIopRamSize || !host::IopRam()) return -1;
  return iop::FreeSysMemory(host::IopRam() + addr) == iop::KE_OK ? 0 : -1;
}
