// The main processor's kernel calls on the machine's kernel core.
#include "platform/ee/eekernel.h"

#include <atomic>

#include "platform/machine/EeGameCode.h"
#include "platform/machine/MachineCore.h"

namespace {

using host::Cpu;
namespace core = host::core;

// Every call here works on the main processor's kernel state.
constexpr Cpu kEe = Cpu::Ee;

// Every error of this kernel reads as -1.
int Id(int result, int id) { return result < 0 ? -1 : id; }

// The final return covers a value outside the enum.
int StatusOf(core::ThreadState state) {
  switch (state) {
    case core::ThreadState::Run: return THS_RUN;
    case core::ThreadState::Ready: return THS_READY;
    case core::ThreadState::Wait: return THS_WAIT;
    case core::ThreadState::Dormant: return THS_DORMANT;
  }
  return THS_DORMANT;
}

// On success this returns the thread's status code, not its id; intr picks the core's
// interrupt-context variant.
int Refer(int threadId, ThreadParam* out, bool intr) {
  if (!out) return -1;
  core::ThreadStatus s;
  if (core::ReferThread(kEe, threadId, &s, intr) < 0) return -1;
  out->status = StatusOf(s.state);
  out->func = s.entry;
  out->stack = s.stack;
  out->stackSize = s.stackSize;
  out->gpReg = s.gp;
  out->initPriority = s.initPriority;
  out->currentPriority = s.priority;
  out->attr = s.attr;
  out->option = s.option;
  return out->status;
}

// On success this returns the semaphore's id.
int ReferSema(int semaId, SemaParam* out, bool intr) {
  if (!out) return -1;
  core::SemaStatus s;
  if (core::ReferSema(kEe, semaId, &s, intr) < 0) return -1;
  out->count = s.count;
  out->max_count = s.max;
  out->init_count = s.init;
  out->wait_threads = s.waiters;
  out->attr = s.attr;
  out->option = s.option;
  return semaId;
}

bool ValidCause(int cause) { return cause >= 0 && cause < kIntcCauses; }
bool ValidChannel(int channel) { return channel >= 0 && channel < kDmacChannels; }

// With previous 0 or 1 the result is 1 exactly when the call changed the state: enabling an
// already enabled source returns 0.
int Enable(int source, bool on) {
  const int previous = core::SetSourceEnabled(kEe, source, on);
  if (previous < 0) return -1;
  return on ? 1 - previous : previous;
}

// The game's handlers run as the game's code wherever they are delivered; registering
// them is host code (platform/machine/EeGameCode.h).
int AddAlarm(u16 ticks, AlarmHandler handler, void* arg) {
  if (!handler) return -1;
  host::HostCodeScope hostCode;
  const int id = core::SetAlarm(ticks, [handler, arg](int alarmId, std::uint16_t t3) {
    host::EeGameCodeScope game;
    handler(alarmId, t3, arg);
  });
  return id < 0 ? -1 : id;
}

}  // namespace

// initPriority becomes the start priority; status and currentPriority in param are not read.
int CreateThread(ThreadParam* param) {
  if (!param) return -1;
  core::ThreadCreate c;
  c.entry = param->func;
  c.stack = param->stack;
  c.stackSize = param->stackSize;
  c.gp = param->gpReg;
  c.priority = param->initPriority;
  c.attr = param->attr;
  c.option = param->option;
  const int id = core::CreateThread(kEe, c);
  return id < 0 ? -1 : id;
}

// Id gives the caller's threadId back on success and -1 on any core error.
int DeleteThread(int threadId) { return Id(core::DeleteThread(kEe, threadId), threadId); }
int StartThread(int threadId, void* arg) { return Id(core::StartThread(kEe, threadId, arg), threadId); }
// The core's flag chooses whether the exiting thread is deleted too.
void ExitThread() { core::ExitThread(kEe, false); }
void ExitDeleteThread() { core::ExitThread(kEe, true); }
int TerminateThread(int threadId) { return Id(core::TerminateThread(kEe, threadId), threadId); }

int ChangeThreadPriority(int threadId, int priority) {
  return Id(core::ChangePriority(kEe, threadId, priority, false), threadId);
}
int iChangeThreadPriority(int threadId, int priority) {
  return Id(core::ChangePriority(kEe, threadId, priority, true), threadId);
}
int RotateThreadReadyQueue(int priority) {
  return Id(core::RotateReadyQueue(kEe, priority, false), priority);
}
int iRotateThreadReadyQueue(int priority) {
  return Id(core::RotateReadyQueue(kEe, priority, true), priority);
}

int GetThreadId() {
  const int id = core::CurrentThreadId(kEe);
  return id < 0 ? -1 : id;
}

int ReferThreadStatus(int threadId, ThreadParam* status) { return Refer(threadId, status, false); }
int iReferThreadStatus(int threadId, ThreadParam* status) { return Refer(threadId, status, true); }

// The id is read after Sleep returns, by the woken thread.
int SleepThread() { return Id(core::Sleep(kEe), GetThreadId()); }
int WakeupThread(int threadId) { return Id(core::Wakeup(kEe, threadId, false), threadId); }
int iWakeupThread(int threadId) { return Id(core::Wakeup(kEe, threadId, true), threadId); }
// The core's non-negative count passes through unchanged.
int CancelWakeupThread(int threadId) {
  const int n = core::CancelWakeup(kEe, threadId, false);
  return n < 0 ? -1 : n;
}
int iCancelWakeupThread(int threadId) {
  const int n = core::CancelWakeup(kEe, threadId, true);
  return n < 0 ? -1 : n;
}

int CreateSema(SemaParam* param) {
  if (!param) return -1;
  const int id = core::CreateSema(kEe, param->init_count, param->max_count, param->attr, param->option);
  return id < 0 ? -1 : id;
}

int DeleteSema(int semaId) { return Id(core::DeleteSema(kEe, semaId, false), semaId); }
int iDeleteSema(int semaId) { return Id(core::DeleteSema(kEe, semaId, true), semaId); }
int WaitSema(int semaId) { return Id(core::WaitSema(kEe, semaId), semaId); }
int PollSema(int semaId) { return Id(core::PollSema(kEe, semaId, false), semaId); }
int iPollSema(int semaId) { return Id(core::PollSema(kEe, semaId, true), semaId); }

int SignalSema(int semaId) {
  const int r = core::SignalSema(kEe, semaId, false, nullptr);
  // An overflow counts as success: signalling a semaphore already at its maximum returns its id.
  return r < 0 && r != core::kErrOverflow ? -1 : semaId;
}

int iSignalSema(int semaId) {
  bool released = false;
  const int r = core::SignalSema(kEe, semaId, true, &released);
  if (r < 0 && r != core::kErrOverflow) return -1;
  // -2 when the core sets released through its out flag, otherwise the id.
  return released ? -2 : semaId;
}

int ReferSemaStatus(int semaId, SemaParam* status) { return ReferSema(semaId, status, false); }
int iReferSemaStatus(int semaId, SemaParam* status) { return ReferSema(semaId, status, true); }

int AddIntcHandler(int cause, int (*handler)(int cause), int next) {
  if (!ValidCause(cause) || !handler) return -1;
  host::HostCodeScope hostCode;
  // next == 0 goes to the core as its flag; the handler's return value is discarded.
  const int id = core::AddHandler(kEe, cause, next == 0, [handler, cause] {
    host::EeGameCodeScope game;
    handler(cause);
  });
  return id < 0 ? -1 : id;
}

int RemoveIntcHandler(int cause, int handlerId) {
  if (!ValidCause(cause)) return -1;
  // Success returns 0, not the handler's id.
  return core::RemoveHandler(kEe, cause, handlerId) < 0 ? -1 : 0;
}

int EnableIntc(int cause) { return ValidCause(cause) ? Enable(cause, true) : -1; }
int DisableIntc(int cause) { return ValidCause(cause) ? Enable(cause, false) : -1; }
// The interrupt-context variants share the same path.
int iEnableIntc(int cause) { return EnableIntc(cause); }
int iDisableIntc(int cause) { return DisableIntc(cause); }

int AddDmacHandler(int channel, int (*handler)(int channel), int next) {
  if (!ValidChannel(channel) || !handler) return -1;
  host::HostCodeScope hostCode;
  // DMAC channels share the core's handler table with INTC causes, offset by kDmacSource.
  const int id = core::AddHandler(kEe, core::kDmacSource + channel, next == 0, [handler, channel] {
    host::EeGameCodeScope game;
    handler(channel);
  });
  return id < 0 ? -1 : id;
}

int RemoveDmacHandler(int channel, int handlerId) {
  if (!ValidChannel(channel)) return -1;
  return core::RemoveHandler(kEe, core::kDmacSource + channel, handlerId) < 0 ? -1 : 0;
}

int EnableDmac(int channel) { return ValidChannel(channel) ? Enable(core::kDmacSource + channel, true) : -1; }
int DisableDmac(int channel) { return ValidChannel(channel) ? Enable(core::kDmacSource + channel, false) : -1; }
int iEnableDmac(int channel) { return EnableDmac(channel); }
int iDisableDmac(int channel) { return DisableDmac(channel); }

// The core's result is returned without the -1 mapping used elsewhere.
int DI() { return core::SetInterruptsOn(kEe, false); }
int EI() { return core::SetInterruptsOn(kEe, true); }

int SetAlarm(u16 ticks, AlarmHandler handler, void* arg) { return AddAlarm(ticks, handler, arg); }
int iSetAlarm(u16 ticks, AlarmHandler handler, void* arg) { return AddAlarm(ticks, handler, arg); }
int ReleaseAlarm(int alarmId) { return core::ReleaseAlarm(alarmId) < 0 ? -1 : 0; }
int iReleaseAlarm(int alarmId) { return ReleaseAlarm(alarmId); }

// The cache mode is ignored; a full fence orders memory accesses instead.
void FlushCache(int) { std::atomic_thread_fence(std::memory_order_seq_cst); }
void iFlushCache(int) { std::atomic_thread_fence(std::memory_order_seq_cst); }

u32 ReadT3Count() { return core::T3Count(); }
