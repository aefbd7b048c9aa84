// The I/O processor's kernel calls on the machine's kernel core.
#include "platform/iop/iopkernel.h"

#include <cstdarg>
#include <cstdio>

#include "platform/ee/eekernel.h"
#include "platform/machine/MachineCore.h"
#include "platform/mem/ConsoleMemory.h"

namespace iop {

namespace {

using host::Cpu;
namespace core = host::core;

// Every call in this file passes this CPU to the shared kernel core.
constexpr Cpu kIop = Cpu::Iop;

// Maps core result codes to the kernel's error codes. Non-negative results such as a new thread's
// id pass through unchanged, and unknown negative codes become KE_ERROR.
int Ke(int result) {
  switch (result) {
    case core::kOk: return KE_OK;
    case core::kErrContext: return KE_ILLEGAL_CONTEXT;
    case core::kErrId: return KE_UNKNOWN_THID;
    case core::kErrState: return KE_NOT_DORMANT;
    case core::kErrFull: return KE_NO_MEMORY;
    case core::kErrDeleted: return KE_WAIT_DELETE;
    case core::kErrZero: return KE_SEMA_ZERO;
    case core::kErrOverflow: return KE_SEMA_OVF;
    default: return result >= 0 ? result : KE_ERROR;
  }
}

// Semaphore calls report an unknown id as KE_UNKNOWN_SEMID rather than the thread code that Ke
// would give.
int KeSema(int result) { return result == core::kErrId ? KE_UNKNOWN_SEMID : Ke(result); }

bool ValidPriority(int priority) { return priority >= kHighestPriority && priority <= kLowestPriority; }
bool ValidLine(int line) { return line >= 0 && line < kIntrLines; }

}  // namespace

int CreateThread(const ThreadParam* param) {
  // Refuses a null param, a null entry, an out-of-range priority and a negative stack size. Only a
  // bad priority with a non-null param yields KE_ILLEGAL_PRIORITY; every other refusal yields
  // KE_ERROR.
  if (!param || !param->thread || !ValidPriority(param->priority) || param->stacksize < 0)
    return param && !ValidPriority(param->priority) ? KE_ILLEGAL_PRIORITY : KE_ERROR;
  core::ThreadCreate c;
  c.entry = param->thread;
  c.stackSize = param->stacksize;
  c.priority = param->priority;
  c.attr = param->attr;
  c.option = param->option;
  return Ke(core::CreateThread(kIop, c));
}

int DeleteThread(int threadId) { return Ke(core::DeleteThread(kIop, threadId)); }

int StartThread(int threadId, void* arg) {
  const int r = core::StartThread(kIop, threadId, arg);
  return r == core::kErrState ? KE_NOT_DORMANT : Ke(r);
}

void ExitThread() { core::ExitThread(kIop, false); }
void ExitDeleteThread() { core::ExitThread(kIop, true); }

int TerminateThread(int threadId) {
  const int r = core::TerminateThread(kIop, threadId);
  // Terminating a thread that the core reports in the wrong state gives KE_DORMANT, not the
  // KE_NOT_DORMANT that Ke would map.
  return r == core::kErrState ? KE_DORMANT : Ke(r);
}

int iTerminateThread(int threadId) {
  // host: termination needs the terminated thread's host stack unwound, which only a
  // thread can wait for; at interrupt time it is refused.
  (void)threadId;
  return KE_ILLEGAL_CONTEXT;
}

int GetThreadId() { return Ke(core::CurrentThreadId(kIop)); }

int ChangeThreadPriority(int threadId, int priority) {
  if (!ValidPriority(priority)) return KE_ILLEGAL_PRIORITY;
  return Ke(core::ChangePriority(kIop, threadId, priority, false));
}

int RotateThreadReadyQueue(int priority) {
  if (!ValidPriority(priority)) return KE_ILLEGAL_PRIORITY;
  return Ke(core::RotateReadyQueue(kIop, priority, false));
}

int ReferThreadStatus(int threadId, ThreadInfo* info) {
  if (!info) return KE_ERROR;
  core::ThreadStatus s;
  const int r = core::ReferThread(kIop, threadId, &s, false);
  // On failure, info is left as it was.
  if (r < 0) return Ke(r);
  info->attr = s.attr;
  info->option = s.option;
  switch (s.state) {
    case core::ThreadState::Run: info->status = THS_RUN; break;
    case core::ThreadState::Ready: info->status = THS_READY; break;
    case core::ThreadState::Wait: info->status = THS_WAIT; break;
    case core::ThreadState::Dormant: info->status = THS_DORMANT; break;
  }
  info->priority = s.priority;
  info->initPriority = s.initPriority;
  info->wakeupCount = s.wakeupCount;
  return KE_OK;
}

int SleepThread() { return Ke(core::Sleep(kIop)); }
int WakeupThread(int threadId) { return Ke(core::Wakeup(kIop, threadId, false)); }
int iWakeupThread(int threadId) { return Ke(core::Wakeup(kIop, threadId, true)); }
int CancelWakeupThread(int threadId) { return Ke(core::CancelWakeup(kIop, threadId, false)); }
// Scales microseconds by 1000 in 64 bits, so even the largest u32 value does not overflow; 1500
// becomes 1,500,000.
int DelayThread(u32 usec) { return Ke(core::Delay(kIop, std::uint64_t(usec) * 1000)); }

int CreateSema(const SemaParam* param) {
  if (!param) return KE_ERROR;
  return Ke(core::CreateSema(kIop, param->initial, param->max, param->attr, param->option));
}

int DeleteSema(int semaId) { return KeSema(core::DeleteSema(kIop, semaId, false)); }
int WaitSema(int semaId) { return KeSema(core::WaitSema(kIop, semaId)); }
int PollSema(int semaId) { return KeSema(core::PollSema(kIop, semaId, false)); }
int SignalSema(int semaId) { return KeSema(core::SignalSema(kIop, semaId, false, nullptr)); }
int iSignalSema(int semaId) { return KeSema(core::SignalSema(kIop, semaId, true, nullptr)); }

// Shared by the thread-time and interrupt-time queries; intr tells the core which context the call
// comes from.
static int Refer(int semaId, SemaInfo* info, bool intr) {
  if (!info) return KE_ERROR;
  core::SemaStatus s;
  const int r = core::ReferSema(kIop, semaId, &s, intr);
  if (r < 0) return KeSema(r);
  info->attr = s.attr;
  info->option = s.option;
  info->initial = s.init;
  info->max = s.max;
  info->current = s.count;
  info->numWaitThreads = s.waiters;
  return KE_OK;
}

int ReferSemaStatus(int semaId, SemaInfo* info) { return Refer(semaId, info, false); }
int iReferSemaStatus(int semaId, SemaInfo* info) { return Refer(semaId, info, true); }

int CpuSuspendIntr(int* state) {
  // The core returns the previous interrupt state, or a negative value where the context forbids
  // the change. *state is written only on success, and KE_CPUDI means interrupts were already off.
  const int previous = core::SetInterruptsOn(kIop, false);
  if (previous < 0) return KE_ILLEGAL_CONTEXT;
  if (state) *state = previous;
  return previous ? KE_OK : KE_CPUDI;
}

int CpuResumeIntr(int state) {
  // Inside an interrupt handler, resuming does nothing and succeeds.
  if (core::InInterrupt()) return KE_OK;
  return core::SetInterruptsOn(kIop, state != 0) < 0 ? KE_ILLEGAL_CONTEXT : KE_OK;
}

int CpuEnableIntr() { return core::SetInterruptsOn(kIop, true) < 0 ? KE_ILLEGAL_CONTEXT : KE_OK; }

int QueryIntrContext() { return core::InInterrupt() ? 1 : 0; }

int RegisterIntrHandler(int line, int mode, int (*handler)(void* arg), void* arg) {
  (void)mode;
  if (!ValidLine(line) || !handler) return KE_ERROR;
  // Only one handler is allowed per line; a second registration gets KE_FOUND_HANDLER.
  if (core::HasHandler(kIop, line)) return KE_FOUND_HANDLER;
  // The handler and its argument are captured in the callback. A handler that returns 0 disables
  // its line's source; any other value leaves the source enabled.
  const int id = core::AddHandler(kIop, line, false, [line, handler, arg] {
    if (handler(arg) == 0) core::SetSourceEnabled(kIop, line, false);
  });
  return id < 0 ? KE_ERROR : KE_OK;
}

int ReleaseIntrHandler(int line) {
  if (!ValidLine(line)) return KE_ERROR;
  // Succeeds when at least one handler was removed from the line.
  return core::RemoveHandlers(kIop, line) > 0 ? KE_OK : KE_NOTFOUND_HANDLER;
}

int EnableIntr(int line) {
  if (!ValidLine(line)) return KE_ERROR;
  return core::SetSourceEnabled(kIop, line, true) < 0 ? KE_ERROR : KE_OK;
}

int DisableIntr(int line, int* previous) {
  if (!ValidLine(line)) return KE_ERROR;
  const int was = core::SetSourceEnabled(kIop, line, false);
  if (was < 0) return KE_ERROR;
  if (previous) *previous = was ? line : KE_INTRDISABLE;
  return was ? KE_OK : KE_INTRDISABLE;
}

void WaitVblankStart() { core::WaitVblank(kIop, false); }
void WaitVblankEnd() { core::WaitVblank(kIop, true); }

void* AllocSysMemory(int type, u32 size, void* addr) {
  std::uint8_t* ram = host::IopRam();
  if (!ram) return nullptr;
  std::uint32_t at = 0;
  // A fixed-address request must point inside IOP RAM and is turned into an offset. The other two
  // types ignore addr, and any other type is refused.
  if (type == ALLOC_ADDRESS) {
    const auto* p = static_cast<const std::uint8_t*>(addr);
    if (p < ram || p >= ram + host::kIopRamSize) return nullptr;
    at = static_cast<std::uint32_t>(p - ram);
  } else if (type != ALLOC_FIRST && type != ALLOC_LAST) {
    return nullptr;
  }
  std::uint32_t offset = 0;
  if (!core::AllocIopMemory(type, size, at, &offset)) return nullptr;
  // The core works in offsets; the result is turned back into a pointer into IOP RAM.
  return ram + offset;
}

int FreeSysMemory(void* block) {
  std::uint8_t* ram = host::IopRam();
  const auto* p = static_cast<const std::uint8_t*>(block);
  // Only pointers inside IOP RAM are accepted, and they are handed to the core as offsets.
  if (!ram || p < ram || p >= ram + host::kIopRamSize) return KE_ERROR;
  return core::FreeIopMemory(static_cast<std::uint32_t>(p - ram)) == core::kOk ? KE_OK : KE_ERROR;
}

u32 QueryMaxFreeMemSize() { return core::IopMaxFreeBlock(); }
u32 QueryTotalFreeMemSize() { return core::IopTotalFree(); }
// Reports the RAM that the core can hand out, which excludes the reserved part.
u32 QueryMemSize() { return host::kIopRamSize - core::kIopReserved; }

// Used by both Kprintf and printf; flushing after each message makes the output appear at once.
static int Print(const char* format, va_list ap) {
  const int n = std::vfprintf(stdout, format, ap);
  std::fflush(stdout);
  return n;
}

int Kprintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const int n = Print(format, ap);
  va_end(ap);
  return n;
}

// This is iop::printf, declared in this namespace, not the C library's printf.
int printf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const int n = Print(format, ap);
  va_end(ap);
  return n;
}

}  // namespace iop
