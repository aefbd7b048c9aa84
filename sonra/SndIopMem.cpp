/*
 * Wraps the kernel's system-memory allocator for the module, suspending interrupts around each
 * call and restoring the previous interrupt state afterwards.
 */
#include "sonra/SndIopMem.h"

#include "platform/iop/iopkernel.h"

void* SndIopMem_Alloc(int bytes) {
  void* block = nullptr;
  // A negative size never reaches the allocator; it falls through to the failure message and null.
  if (bytes >= 0) {
    int state = 0;
    iop::CpuSuspendIntr(&state);
    block = iop::AllocSysMemory(iop::ALLOC_FIRST, static_cast<iop::u32>(bytes), nullptr);
    iop::CpuResumeIntr(state);
  }
  if (block == nullptr) iop::printf("Couldn't allocate memory size %d!!\n", bytes);
  return block;
}

int SndIopMem_Free(void* block) {
  // A null block returns -1 without a kernel call.
  if (block == nullptr) return -1;
  int state = 0;
  iop::CpuSuspendIntr(&state);
  const int result = iop::FreeSysMemory(block);
  iop::CpuResumeIntr(state);
  return result;
}
