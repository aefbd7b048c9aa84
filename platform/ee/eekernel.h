// The main processor's kernel: threads, semaphores, interrupt handlers and alarms,
// under the console's own call names.
//
// Scheduling: each processor runs one thread at a time. The ready thread of highest
// priority (smallest number, 0..127) runs; threads of equal priority run in FIFO
// order. A thread runs until it blocks, rotates the ready queue, exits, or is
// pre-empted because a kernel call or an interrupt handler readied a thread of higher
// priority. There is no time slicing; code may rely on this in place of locks.
//
// Interrupts are delivered at kernel calls and at poll points (host_PollPoint,
// host_SpinWait in platform/machine/SpinWait.h). A handler runs with interrupts off and
// may use only the i-prefixed calls. The i-calls do not switch threads at once: the
// switch happens when the handler returns.
//
// Calls return a negative number on error (an unknown id, a bad argument, a call made
// in the wrong context: a thread call at interrupt time or from a thread of the other
// processor). On success the thread and semaphore calls return the id they acted on,
// unless noted.
#pragma once

#include "platform/ee/eetypes.h"

// Thread states, as ReferThreadStatus reports them.
inline constexpr int THS_RUN = 0x01;
inline constexpr int THS_READY = 0x02;
inline constexpr int THS_WAIT = 0x04;
inline constexpr int THS_SUSPEND = 0x08;
inline constexpr int THS_WAITSUSPEND = 0x0c;
inline constexpr int THS_DORMANT = 0x10;

inline constexpr int kEeMaxThreads = 256;
inline constexpr int kEeMaxSemas = 256;
inline constexpr int kEeLowestPriority = 127;

struct ThreadParam {
  int status;
  void (*func)(void*);
  void* stack;      // console memory reserved for the thread (the host runs it on a host stack)
  int stackSize;
  void* gpReg;
  int initPriority;
  int currentPriority;
  u32 attr;
  u32 option;
};

// Threads.
int CreateThread(ThreadParam* param);        // -> thread id, or negative
int DeleteThread(int threadId);              // a dormant thread only
int StartThread(int threadId, void* arg);    // dormant -> ready; arg goes to func
void ExitThread();                           // the calling thread becomes dormant
void ExitDeleteThread();                     // ... and is deleted
int TerminateThread(int threadId);           // another thread becomes dormant
// A running thread that lowers its own priority below a ready thread's gives the
// processor up and queues at the tail of its new priority.
int ChangeThreadPriority(int threadId, int priority);  // 0 = the calling thread
int iChangeThreadPriority(int threadId, int priority);
// The running thread, when it has this priority, moves to the tail of its queue and the
// next thread of that priority runs; otherwise the queue's head moves to its tail.
// -> priority.
int RotateThreadReadyQueue(int priority);
int iRotateThreadReadyQueue(int priority);
int GetThreadId();  // at interrupt time: the interrupted thread
// Fills status (status, func, stack, stackSize, gpReg, initPriority, currentPriority,
// attr, option); -> the thread's status (THS_*). 0 = the calling thread.
int ReferThreadStatus(int threadId, ThreadParam* status);
int iReferThreadStatus(int threadId, ThreadParam* status);
// Sleep and wake-up with a wake-up counter: a wake-up sent before the sleep is kept,
// and the sleep returns at once.
int SleepThread();
int WakeupThread(int threadId);
int iWakeupThread(int threadId);
int CancelWakeupThread(int threadId);  // -> the wake-up count it cleared
int iCancelWakeupThread(int threadId);

// Semaphores. A signal releases the first waiter; with no waiter the count rises up to
// max_count and no further (so a semaphore of maximum 0 keeps no count and only ever
// releases waiters).
struct SemaParam {
  int count;         // current count (ReferSemaStatus)
  int max_count;
  int init_count;
  int wait_threads;  // number of threads waiting (ReferSemaStatus)
  u32 attr;
  u32 option;
};

int CreateSema(SemaParam* param);  // -> semaphore id, or -1
int DeleteSema(int semaId);        // waiters are released with a negative result
int iDeleteSema(int semaId);
int WaitSema(int semaId);          // -> semaId, or negative when deleted meanwhile
int PollSema(int semaId);          // -> semaId when taken, -1 when the count is 0
int iPollSema(int semaId);
int SignalSema(int semaId);        // -> semaId
int iSignalSema(int semaId);       // -> -2 when it released a waiter, else semaId
// A signal at the maximum count changes nothing and still returns semaId.
int ReferSemaStatus(int semaId, SemaParam* status);
int iReferSemaStatus(int semaId, SemaParam* status);

// Interrupt controller causes.
inline constexpr int INTC_GS = 0;
inline constexpr int INTC_SBUS = 1;
inline constexpr int INTC_VBLANK_S = 2;
inline constexpr int INTC_VBLANK_E = 3;
inline constexpr int INTC_VIF0 = 4;
inline constexpr int INTC_VIF1 = 5;
inline constexpr int INTC_VU0 = 6;
inline constexpr int INTC_VU1 = 7;
inline constexpr int INTC_IPU = 8;
inline constexpr int INTC_TIM0 = 9;
inline constexpr int INTC_TIM1 = 10;
inline constexpr int INTC_TIM2 = 11;
inline constexpr int INTC_TIM3 = 12;
inline constexpr int kIntcCauses = 15;

// DMA channels (their end-of-transfer interrupts).
inline constexpr int DMAC_VIF0 = 0;
inline constexpr int DMAC_VIF1 = 1;
inline constexpr int DMAC_GIF = 2;
inline constexpr int DMAC_FROM_IPU = 3;
inline constexpr int DMAC_TO_IPU = 4;
inline constexpr int DMAC_SIF0 = 5;
inline constexpr int DMAC_SIF1 = 6;
inline constexpr int DMAC_SIF2 = 7;
inline constexpr int DMAC_FROM_SPR = 8;
inline constexpr int DMAC_TO_SPR = 9;
inline constexpr int kDmacChannels = 10;

// Handlers of one cause run in list order; `next` places a new handler: 0 at the head,
// anything else (-1) at the tail. A cause's handlers run only while the cause is
// enabled and the interrupted thread has not disabled interrupts (DI); a cause raised
// meanwhile stays pending, once however often it is raised. Every handler of the cause
// runs; their return values are not used. Handler ids are 1 and up.
int AddIntcHandler(int cause, int (*handler)(int cause), int next);  // -> handler id
int RemoveIntcHandler(int cause, int handlerId);
int EnableIntc(int cause);   // -> 1 when it was disabled (the call changed it), else 0
int DisableIntc(int cause);  // -> 1 when it was enabled (the call changed it), else 0
int iEnableIntc(int cause);
int iDisableIntc(int cause);
int AddDmacHandler(int channel, int (*handler)(int channel), int next);
int RemoveDmacHandler(int channel, int handlerId);
int EnableDmac(int channel);
int DisableDmac(int channel);
int iEnableDmac(int channel);
int iDisableDmac(int channel);
// Interrupts off and on for the calling thread's critical section (the state belongs
// to the thread). Both return the previous state: 1 when interrupts were on. What was
// raised meanwhile is delivered at EI. Inside a handler they change nothing (return 0):
// host: a handler that re-enables interrupts before it returns does not nest.
int DI();
int EI();

// Alarms, counted in horizontal-blank ticks (one video line each). The handler runs at
// interrupt time once, `ticks` lines after the call; `time` is the low 16 bits of the
// timer-3 count at that moment.
using AlarmHandler = void (*)(s32 alarmId, u16 time, void* arg);
// At most 64 alarms wait at once. host: 0 ticks fires at the next line, like 1.
int SetAlarm(u16 ticks, AlarmHandler handler, void* arg);  // -> alarm id (>= 1), or negative
int iSetAlarm(u16 ticks, AlarmHandler handler, void* arg);
int ReleaseAlarm(int alarmId);  // -> 0, or negative when it has fired or is unknown
int iReleaseAlarm(int alarmId);

// Data-cache write-back: on the host a full memory fence.
void FlushCache(int mode);
void iFlushCache(int mode);

// host: the console reads timer 3's COUNT register; here the register read is a call.
// Timer 3 counts horizontal blanks (video lines) and wraps at 16 bits.
u32 ReadT3Count();
