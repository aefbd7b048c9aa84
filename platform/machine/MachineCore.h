// The machine's kernel core, shared by the two processors' kernels (platform/ee,
// platform/iop) and the start routine (platform/host). Game code never includes it.
//
// One mutex guards all machine state. Each console thread is a host thread that runs
// console code only while it holds its processor's turn (and, in virtual time, while
// its processor holds the machine's turn); otherwise it is parked on its own condition
// variable inside a kernel call. The driver (the host thread that called RunMachine)
// delivers interrupts to processors that run no code, advances virtual time, and stops
// the machine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/machine/Machine.h"

namespace host::core {

// Results of the core's calls; each kernel maps them onto its own numbers.
enum Result : int {
  kOk = 0,
  kErrContext = -1,   // not allowed here (wrong processor, interrupt time, no machine)
  kErrId = -2,        // no such thread, semaphore, handler or alarm
  kErrState = -3,     // the thread is in the wrong state for the call
  kErrParam = -4,     // a bad argument
  kErrFull = -5,      // no free id
  kErrDeleted = -6,   // the semaphore was deleted while the caller waited
  kErrZero = -7,      // PollSema: count 0
  kErrOverflow = -8,  // SignalSema at the maximum count: nothing changed
};

enum class ThreadState { Dormant, Ready, Run, Wait };
enum class WaitKind { None, Sema, Sleep, Delay, VblankStart, VblankEnd };

struct ThreadCreate {
  void (*entry)(void*) = nullptr;
  void* stack = nullptr;
  int stackSize = 0;
  void* gp = nullptr;
  int priority = 0;
  std::uint32_t attr = 0;
  std::uint32_t option = 0;
};

struct ThreadStatus {
  ThreadState state;
  WaitKind wait;
  int waitId;
  void (*entry)(void*);
  void* stack;
  int stackSize;
  void* gp;
  int priority;
  int initPriority;
  std::uint32_t attr;
  std::uint32_t option;
  int wakeupCount;
};

struct SemaStatus {
  int count;
  int max;
  int init;
  int waiters;
  std::uint32_t attr;
  std::uint32_t option;
};

// Priorities run 0 (highest) to kPriorities - 1 on both processors.
inline constexpr int kPriorities = 128;
inline constexpr int kMaxThreads = 256;
inline constexpr int kMaxSemas = 256;
inline constexpr int kMaxAlarms = 64;
// Interrupt sources of one processor: bit numbers of its pending and enable masks.
// Main processor: INTC cause c is source c, DMA channel n is source kDmacSource + n.
inline constexpr int kSources = 64;
inline constexpr int kDmacSource = 32;

// Contexts. A thread call is made by a console thread of that processor outside
// interrupt handlers; an interrupt-time call may be made anywhere.
bool InInterrupt();  // the calling host thread runs interrupt code (a handler or event)

// Threads.
int CreateThread(Cpu cpu, const ThreadCreate& params);  // -> id (>= 1) or error
int DeleteThread(Cpu cpu, int id);
// Creates and starts a thread from any context. -> id or error.
int Launch(Cpu cpu, const ThreadCreate& params, void* arg);
int StartThread(Cpu cpu, int id, void* arg);
// Ends the calling thread (dormant; deleted too when del). Returns only when the
// caller is not a console thread of cpu.
void ExitThread(Cpu cpu, bool del);
int TerminateThread(Cpu cpu, int id);
int ChangePriority(Cpu cpu, int id, int priority, bool intr);  // id 0 = the caller
int RotateReadyQueue(Cpu cpu, int priority, bool intr);
int CurrentThreadId(Cpu cpu);  // the running thread, also at interrupt time; else error
int ReferThread(Cpu cpu, int id, ThreadStatus* status, bool intr);
int Sleep(Cpu cpu);
int Wakeup(Cpu cpu, int id, bool intr);
int CancelWakeup(Cpu cpu, int id, bool intr);  // -> the cleared count
int Delay(Cpu cpu, std::uint64_t ns);
int WaitVblank(Cpu cpu, bool end);

// Semaphores.
int CreateSema(Cpu cpu, int init, int max, std::uint32_t attr, std::uint32_t option);
int DeleteSema(Cpu cpu, int id, bool intr);
int WaitSema(Cpu cpu, int id);
int PollSema(Cpu cpu, int id, bool intr);
// *released tells whether a waiter was released.
int SignalSema(Cpu cpu, int id, bool intr, bool* released);
int ReferSema(Cpu cpu, int id, SemaStatus* status, bool intr);

// Interrupts.
int AddHandler(Cpu cpu, int source, bool atHead, std::function<void()> fn);  // -> id >= 1
int RemoveHandler(Cpu cpu, int source, int handlerId);
int RemoveHandlers(Cpu cpu, int source);  // -> how many it removed
bool HasHandler(Cpu cpu, int source);
// -> the previous state (1 enabled, 0 disabled); a delivery point when it enables.
int SetSourceEnabled(Cpu cpu, int source, bool on);
void Raise(Cpu cpu, int source);
// Interrupts off or on for the calling thread. -> previous state (1 = were on), or an
// error outside a console thread of cpu. At interrupt time it changes nothing and
// returns 0 (handlers run with interrupts off).
int SetInterruptsOn(Cpu cpu, bool on);
void PollPoint();

// Alarms of the main processor, in lines (horizontal blanks).
int SetAlarm(std::uint32_t lines, std::function<void(int id, std::uint16_t t3)> fn);
int ReleaseAlarm(int id);

// The I/O processor's system memory (offsets into host::IopRam()).
bool AllocIopMemory(int type, std::uint32_t size, std::uint32_t at, std::uint32_t* offset);
int FreeIopMemory(std::uint32_t offset);
std::uint32_t IopMaxFreeBlock();
std::uint32_t IopTotalFree();
inline constexpr std::uint32_t kIopBlock = 256;
// The low I/O-processor memory that its kernel and resident modules occupy.
inline constexpr std::uint32_t kIopReserved = 0x40000;

// Timer 3 (lines since boot, 16 bits).
std::uint32_t T3Count();

// Machine lifetime (platform/host).
struct BootConfig {
  bool virtualTime = true;
  std::uint64_t maxNs = 0;        // 0 = no cap
  std::uint64_t deadlockNs = 10'000'000'000ull;
  bool keepTrace = false;
  std::string traceFile;
  // Virtual time too runs each console thread on a host thread of its own (the way
  // real time does) instead of as fibers of one: the same turns, only slower.
  bool hostThreads = false;
};
// Boots a fresh machine (kernels and clock; console memory is the caller's).
void Boot(const BootConfig& config);
// Runs body as the main processor's main thread at priority mainPriority until the
// machine stops; tears the machine down and returns status, text and trace.
struct RunOutcome {
  int status = 0;
  std::string text;
  std::string trace;
  std::uint64_t stopNs = 0;  // machine time when the machine stopped
};
RunOutcome Run(int mainPriority, std::function<int()> body);
// Drops a booted machine that will not run (its boot failed).
void Discard();
bool Booted();

}  // namespace host::core
