// The machine: its clock, the two processors' schedulers, timed events, interrupt
// delivery and the machine's lifetime. What device models and tests use; the kernels'
// calls are in platform/ee/eekernel.h and platform/iop/iopkernel.h.
//
// Machine time is counted in nanoseconds from boot, NTSC timing: a line (horizontal
// blank) every kLineNs, a field every kFieldNs. Each field opens with the vertical-blank
// start interrupt (INTC_VBLANK_S on the main processor, IOP_IRQ_VBLANK on the I/O
// processor); the vertical-blank end follows kVblankLines lines later. Timer 3 of the
// main processor counts lines in 16 bits.
//
// Virtual time (deterministic): one console thread of the whole machine runs at a
// time. A processor keeps running until its thread blocks or waits in host_SpinWait;
// then the other processor runs; when neither can run, time jumps to the next timed
// event. Computation costs no virtual time.
// Real time: each processor runs its threads in parallel with the other's, and the
// clock follows the host's monotonic clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/machine/SpinWait.h"

namespace host {

enum class Cpu { Ee = 0, Iop = 1 };

inline constexpr std::uint64_t kLineNs = 63556;
inline constexpr std::uint64_t kFieldNs = 16683450;  // 262.5 lines
inline constexpr std::uint64_t kVblankLines = 22;    // vertical blank: start to end

// Exit statuses of a run.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadOptions = 2;   // bad host options, or an unusable disc image
inline constexpr int kExitFatal = 3;        // the fatal error screen halted the machine
inline constexpr int kExitDeviceFault = 4;  // a device model met something it cannot do
inline constexpr int kExitDeadlock = 5;
inline constexpr int kExitTimeCap = 6;
// A headless run that nothing can work the pads of waited for a pad button
// (platform/pad/PadWait.h).
inline constexpr int kExitNobodyAtThePads = 7;
// The program's own statuses are 1 (its command line refused) and 8 (a race it ran did
// not end within its time limit): a new status of the machine takes 9 or above.

// Machine time in nanoseconds since boot.
std::uint64_t Now();
// The number of vertical blanks since boot; the first starts at kFieldNs. Its low bit
// is the parity of the field being shown (0: even).
std::uint64_t FieldCount();
// True while the machine runs in virtual time.
bool VirtualTime();
// Host thread switches since boot. handOvers: the machine's work passed from one host
// thread to another (a console thread or the driver resumed after sleeping); each
// costs the host a thread switch. wakeUps: every return from such a sleep, those that
// found nothing to do included. Benchmarks count them per frame.
struct HandOverCount {
  std::uint64_t handOvers = 0;
  std::uint64_t wakeUps = 0;
};
HandOverCount HandOvers();

// Timed events. The callback runs at machine time atNs (at once when that has passed)
// in interrupt context of the given processor: it may make that processor's
// interrupt-time calls (iSignalSema, iWakeupThread, RaiseIntc, ...), and like an
// interrupt it waits while that processor has interrupts disabled. Events due at the
// same time run in the order they were scheduled.
using EventId = std::uint64_t;
EventId ScheduleEvent(Cpu cpu, std::uint64_t atNs, std::function<void()> fn);
// Removes an event that has not run yet; false when it has run or is unknown.
bool CancelEvent(EventId id);

// Raise an interrupt of the main processor: the handlers of an INTC cause or of a DMA
// channel's end run at the processor's next delivery point, once the cause is enabled
// and interrupts are on; until then it stays pending (once, however often raised).
void RaiseIntc(int cause);
void RaiseDmac(int channel);
namespace iop {
// The same for an interrupt line of the I/O processor.
void RaiseIntr(int line);
}  // namespace iop

// The loader's call: creates a thread of cpu and starts it with arg, from any context
// (a thread of the other processor, a test). It is how the I/O processor's modules get
// their first thread: the main processor's module load starts the module's entry on
// it. -> the new thread's id, or negative.
int LaunchThread(Cpu cpu, void (*entry)(void*), void* arg, int priority);

// Tests: the calling console thread spends ns of machine time computing (a frame made
// late). Events that fall due meanwhile are delivered in order. In real time it sleeps.
void ConsumeTime(std::uint64_t ns);

// Stops the machine with an exit status and a text (the fatal screen's message, a
// fault report). Every console thread unwinds out of its kernel call, and the run
// returns status and text. Called on a console thread or in an event callback it does
// not return; called elsewhere (a host window thread) it returns at once. Only the
// first stop counts.
void Halt(int status, std::string text);
// A device fault: prints the report to stderr and halts with kExitDeviceFault.
void Fault(const char* format, ...) __attribute__((format(printf, 1, 2)));
// True once the machine has been told to stop.
bool Stopping();

// Runs wait, which waits on the host (a person, another program) with machine time
// standing still on purpose, from an event callback or a console thread; in virtual
// time such a wait is not reported as a stall however long it lasts. wait should return
// once Stopping() is true.
void WaitOnHost(const std::function<void()>& wait);

// The host exception that carries a stop through console code. Game code never
// catches it; the machine does.
struct MachineStop {};

}  // namespace host
