// Fibers: stacks of their own that one host thread switches between without the host
// kernel. In virtual time only one console thread of the whole machine runs at a
// time, so the machine runs every console thread as a fiber of the host thread that
// drives it (platform/machine/Machine_Scheduler.cpp): handing a processor from one
// console thread to another is then a switch of registers and stack, not a host
// thread switch. Private to platform/machine.
//
// What a host thread keeps per thread but belongs to the console thread it runs (the
// calling context: the running thread, interrupt depth, whose code allocates; the C++
// runtime's exception state) follows each fiber: a switch saves the leaving fiber's
// values and restores the arriving fiber's (see ConsoleThreadLocal.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace host::core {

struct Fiber;

// True where the machine can switch fibers (x86-64); elsewhere every console thread
// keeps a host thread of its own.
bool FibersAvailable();

// A fiber that starts by calling entry(arg) on a stack of stackBytes; entry never
// returns (it ends with SwitchAway). Null when the stack cannot be had.
Fiber* NewFiber(void (*entry)(void*), void* arg, std::size_t stackBytes);
// The calling host thread's own stack as a fiber, to switch away from and back to.
Fiber* NewHostFiber();
// Frees a fiber that is not running (finished, never started, or the host thread's own).
void DeleteFiber(Fiber* f);

// Leaves from (the calling host thread's running fiber) for to; returns when a switch
// comes back to from.
void SwitchTo(Fiber* from, Fiber* to);
// Leaves from for good (its entry has finished): from is never resumed.
[[noreturn]] void SwitchAway(Fiber* from, Fiber* to);

}  // namespace host::core
