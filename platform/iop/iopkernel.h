// The I/O processor's kernel: threads, semaphores, interrupts, the vertical-blank
// wait and system memory, under the console's call names (namespace iop, since both
// processors' kernels name their calls alike).
//
// The I/O processor has its own ready queue and runs one thread at a time, with the
// same rules as the main processor: the ready thread of highest priority (smallest
// number) runs, FIFO among equals, no time slicing. Its priorities are never compared
// with the main processor's. Interrupts are delivered at kernel calls and poll points;
// a handler runs with interrupts off and may use only the i-prefixed calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace iop {

using u32 = std::uint32_t;

// Kernel results.
inline constexpr int KE_OK = 0;
inline constexpr int KE_ERROR = -1;
inline constexpr int KE_ILLEGAL_CONTEXT = -100;     // a thread call at interrupt time or the reverse
inline constexpr int KE_NO_MEMORY = -400;
inline constexpr int KE_ILLEGAL_PRIORITY = -403;
inline constexpr int KE_UNKNOWN_THID = -407;
inline constexpr int KE_UNKNOWN_SEMID = -408;
inline constexpr int KE_NOT_DORMANT = -414;
inline constexpr int KE_DORMANT = -413;
inline constexpr int KE_SEMA_ZERO = -419;           // PollSema: the count was 0
inline constexpr int KE_SEMA_OVF = -420;            // SignalSema at the maximum count
inline constexpr int KE_WAIT_DELETE = -425;         // the semaphore was deleted while waiting
inline constexpr int KE_RELEASE_WAIT = -418;        // the wait was ended by another thread

inline constexpr int kLowestPriority = 126;
inline constexpr int kHighestPriority = 1;

// Thread attribute: the thread uses the coprocessor (the value the sound module gives).
inline constexpr u32 TH_C = 0x02000000;

struct ThreadParam {
  u32 attr;
  u32 option;
  void (*thread)(void* arg);
  int stacksize;
  int priority;
};

struct ThreadInfo {
  u32 attr;
  u32 option;
  int status;        // THS_* values of platform/ee/eekernel.h
  int priority;      // current priority
  int initPriority;
  int wakeupCount;
};

int CreateThread(const ThreadParam* param);  // -> thread id, or negative
int DeleteThread(int threadId);              // a dormant thread only
int StartThread(int threadId, void* arg);
void ExitThread();
void ExitDeleteThread();
int TerminateThread(int threadId);
int iTerminateThread(int threadId);
int GetThreadId();
int ChangeThreadPriority(int threadId, int priority);  // 0 = the calling thread
int RotateThreadReadyQueue(int priority);
int ReferThreadStatus(int threadId, ThreadInfo* info);
int SleepThread();
int WakeupThread(int threadId);
int iWakeupThread(int threadId);
int CancelWakeupThread(int threadId);
int DelayThread(u32 usec);  // sleeps for at least usec microseconds of machine time

// Semaphores: a signal releases the first waiter; with no waiter the count rises up to
// the maximum (SignalSema then returns KE_SEMA_OVF and changes nothing).
struct SemaParam {
  u32 attr;
  u32 option;
  int initial;
  int max;
};

struct SemaInfo {
  u32 attr;
  u32 option;
  int initial;
  int max;
  int current;
  int numWaitThreads;
};

int CreateSema(const SemaParam* param);  // -> semaphore id, or negative
int DeleteSema(int semaId);
int WaitSema(int semaId);                // -> KE_OK, or KE_WAIT_DELETE
int PollSema(int semaId);                // -> KE_OK, or KE_SEMA_ZERO
int SignalSema(int semaId);
int iSignalSema(int semaId);
int ReferSemaStatus(int semaId, SemaInfo* info);
int iReferSemaStatus(int semaId, SemaInfo* info);

// Interrupts. CpuSuspendIntr turns interrupts off and stores the previous state for
// CpuResumeIntr; interrupts raised meanwhile are delivered at CpuResumeIntr.
inline constexpr int KE_CPUDI = -102;  // CpuSuspendIntr: interrupts were already off
inline constexpr int KE_INTRDISABLE = -103;
inline constexpr int KE_FOUND_HANDLER = -104;     // the line already has a handler
inline constexpr int KE_NOTFOUND_HANDLER = -105;
int CpuSuspendIntr(int* state);
int CpuResumeIntr(int state);
int CpuEnableIntr();
int QueryIntrContext();  // 1 inside an interrupt handler

// Interrupt lines; those of the sound processor's DMA (cores 0 and 1).
inline constexpr int IOP_IRQ_VBLANK = 0;
inline constexpr int IOP_IRQ_SPU = 9;
inline constexpr int IOP_IRQ_DMA_SPU = 36;   // core 0
inline constexpr int IOP_IRQ_DMA_SPU2 = 40;  // core 1
inline constexpr int kIntrLines = 64;

// One handler per line, run at interrupt time while the line is enabled and the
// interrupted thread has not suspended interrupts; a line raised meanwhile stays
// pending. The handler returns nonzero to keep the line enabled, 0 to disable it.
int RegisterIntrHandler(int line, int mode, int (*handler)(void* arg), void* arg);
int ReleaseIntrHandler(int line);
int EnableIntr(int line);
int DisableIntr(int line, int* previous);  // *previous: the line, or KE_INTRDISABLE when it was off

// Blocks the calling thread until the next vertical blank starts (ends).
void WaitVblankStart();
void WaitVblankEnd();

// System memory: the I/O processor's 2 MB, handed out first fit from low addresses in
// blocks of 256 bytes. The lowest 256 KB hold the kernel and its resident modules and
// are never handed out, so no block starts at address 0. The result is a host pointer
// into host::IopRam(); its I/O-processor address is the offset from there. Usable at
// interrupt time too.
inline constexpr int ALLOC_FIRST = 0;
inline constexpr int ALLOC_LAST = 1;
inline constexpr int ALLOC_ADDRESS = 2;
void* AllocSysMemory(int type, u32 size, void* addr);  // null when no block fits
int FreeSysMemory(void* block);  // KE_OK, or KE_ERROR when block is not one
u32 QueryMaxFreeMemSize();
u32 QueryTotalFreeMemSize();
u32 QueryMemSize();

// Console output of the I/O processor (the host's standard output).
int Kprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace iop
