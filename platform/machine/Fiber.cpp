// Fibers: stacks from the host's memory map, a switch of the callee-saved registers in
// assembly, the console-thread state that follows each fiber, and the annotations the
// address sanitizer needs to follow a stack switch.
#include "platform/machine/Fiber.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cxxabi.h>

#include "platform/machine/ConsoleThreadLocal.h"
#include "platform/machine/MachineState.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTRA_FIBER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VANTRA_FIBER_ASAN 1
#endif
#if defined(VANTRA_FIBER_ASAN)
#include <sanitizer/common_interface_defs.h>
#endif

namespace host::core {
// Console-thread variables a fiber carries (ConsoleThreadLocal.h).
constexpr int kMaxFollowed = 8;
}  // namespace host::core

namespace host {

namespace {

int* (*g_followed[core::kMaxFollowed])() = {};
int g_followedCount = 0;

}  // namespace

bool FollowConsoleThread(int* (*address)()) {
  if (!address || g_followedCount == core::kMaxFollowed) return false;
  g_followed[g_followedCount++] = address;
  return true;
}

}  // namespace host

namespace host::core {

namespace {

// The C++ runtime's per-thread exception state (the Itanium ABI's __cxa_eh_globals):
// the exceptions being handled and the count of those in flight. A fiber that is
// switched out inside a handler keeps its own.
struct EhGlobals {
  void* caught;
  unsigned int uncaught;
};

EhGlobals* Eh() { return reinterpret_cast<EhGlobals*>(abi::__cxa_get_globals()); }

}  // namespace

struct Fiber {
  void* sp = nullptr;           // saved stack pointer while switched out
  void* mapping = nullptr;      // the stack's mapping (null: the host thread's own)
  std::size_t mappingBytes = 0;
  void (*entry)(void*) = nullptr;
  void* arg = nullptr;
  // The console thread's context on the host thread, saved while switched out.
  Thread* thread = nullptr;
  int intrDepth = 0;
  bool driver = false;
  int followed[kMaxFollowed] = {};
  EhGlobals eh{};
  // The address sanitizer: the stack's extent and its fake stack while switched out.
  const void* stackBottom = nullptr;
  std::size_t stackBytes = 0;
  void* fakeStack = nullptr;
};

}  // namespace host::core

#if defined(__x86_64__)

extern "C" {
void vantra_fiber_swap(void** saveSp, void* loadSp);
void vantra_fiber_start();
__attribute__((visibility("hidden"))) void vantra_fiber_main(host::core::Fiber* f);
}

// vantra_fiber_swap(saveSp, loadSp): pushes the callee-saved registers, the SSE
// control and status word and the x87 control word, stores the stack pointer in
// *saveSp, loads loadSp and pops the same from there. vantra_fiber_start is where a new
// fiber's first switch returns to: its fiber is in rbx; the unwinder stops there.
asm(R"(
  .text
  .p2align 4
  .globl vantra_fiber_swap
  .hidden vantra_fiber_swap
  .type vantra_fiber_swap,@function
vantra_fiber_swap:
  .cfi_startproc
  pushq %rbp
  pushq %rbx
  pushq %r12
  pushq %r13
  pushq %r14
  pushq %r15
  subq $8, %rsp
  stmxcsr (%rsp)
  fnstcw 4(%rsp)
  movq %rsp, (%rdi)
  movq %rsi, %rsp
  ldmxcsr (%rsp)
  fldcw 4(%rsp)
  addq $8, %rsp
  popq %r15
  popq %r14
  popq %r13
  popq %r12
  popq %rbx
  popq %rbp
  ret
  .cfi_endproc
  .size vantra_fiber_swap, .-vantra_fiber_swap

  .p2align 4
  .globl vantra_fiber_start
  .hidden vantra_fiber_start
  .type vantra_fiber_start,@function
vantra_fiber_start:
  .cfi_startproc
  .cfi_undefined rip
  movq %rbx, %rdi
  call vantra_fiber_main@PLT
  ud2
  .cfi_endproc
  .size vantra_fiber_start, .-vantra_fiber_start
)");

#endif

namespace host::core {

namespace {

void SaveContext(Fiber* f) {
  f->thread = t_thread;
  f->intrDepth = t_intrDepth;
  f->driver = t_driver;
  for (int i = 0; i < host::g_followedCount; ++i) f->followed[i] = *host::g_followed[i]();
  f->eh = *Eh();
}

void RestoreContext(const Fiber* f) {
  t_thread = f->thread;
  t_intrDepth = f->intrDepth;
  t_driver = f->driver;
  for (int i = 0; i < host::g_followedCount; ++i) *host::g_followed[i]() = f->followed[i];
  *Eh() = f->eh;
}

// The sanitizer is told of each switch: before it, where the arriving stack lies; after
// it, on the arriving stack, which stack was left (learnt for the host thread's own).
void StartSwitch(Fiber* from, const Fiber* to, bool fromFinished) {
#if defined(VANTRA_FIBER_ASAN)
  __sanitizer_start_switch_fiber(fromFinished ? nullptr : &from->fakeStack, to->stackBottom, to->stackBytes);
#else
  (void)from;
  (void)to;
  (void)fromFinished;
#endif
}

thread_local Fiber* t_leaving = nullptr;  // the fiber the last switch on this host thread left

void FinishSwitch(Fiber* self) {
#if defined(VANTRA_FIBER_ASAN)
  const void* bottom = nullptr;
  std::size_t bytes = 0;
  __sanitizer_finish_switch_fiber(self->fakeStack, &bottom, &bytes);
  if (t_leaving && !t_leaving->mapping) {
    t_leaving->stackBottom = bottom;
    t_leaving->stackBytes = bytes;
  }
#else
  (void)self;
#endif
}

}  // namespace

bool FibersAvailable() {
#if defined(__x86_64__)
  return true;
#else
  return false;
#endif
}

Fiber* NewFiber(void (*entry)(void*), void* arg, std::size_t stackBytes) {
#if defined(__x86_64__)
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  stackBytes = (stackBytes + page - 1) / page * page;
  const std::size_t bytes = stackBytes + page;  // a guard page below the stack
  void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                   -1, 0);
  if (map == MAP_FAILED) return nullptr;
  if (mprotect(map, page, PROT_NONE) != 0) {
    munmap(map, bytes);
    return nullptr;
  }
  auto* f = new Fiber;
  f->mapping = map;
  f->mappingBytes = bytes;
  f->entry = entry;
  f->arg = arg;
  f->stackBottom = static_cast<char*>(map) + page;
  f->stackBytes = stackBytes;
  // The first switch to it pops this frame: the control words, six registers (rbx
  // holds the fiber) and vantra_fiber_start as the return address, leaving the stack
  // 16-byte aligned for its call.
  auto* top = reinterpret_cast<std::uint64_t*>(static_cast<char*>(map) + bytes - 16);
  std::uint64_t* sp = top - 8;
  sp[0] = 0x1f80u | (std::uint64_t{0x037f} << 32);  // MXCSR, x87 control word: the defaults
  sp[1] = sp[2] = sp[3] = sp[4] = 0;                // r15 r14 r13 r12
  sp[5] = reinterpret_cast<std::uint64_t>(f);       // rbx
  sp[6] = 0;                                        // rbp
  sp[7] = reinterpret_cast<std::uint64_t>(&vantra_fiber_start);
  top[0] = top[1] = 0;
  f->sp = sp;
  return f;
#else
  (void)entry;
  (void)arg;
  (void)stackBytes;
  return nullptr;
#endif
}

Fiber* NewHostFiber() { return new Fiber; }

void DeleteFiber(Fiber* f) {
  if (!f) return;
  if (f->mapping) munmap(f->mapping, f->mappingBytes);
  delete f;
}

void SwitchTo(Fiber* from, Fiber* to) {
#if defined(__x86_64__)
  SaveContext(from);
  RestoreContext(to);
  t_leaving = from;
  StartSwitch(from, to, false);
  vantra_fiber_swap(&from->sp, to->sp);
  FinishSwitch(from);
#else
  (void)from;
  (void)to;
  std::abort();
#endif
}

void SwitchAway(Fiber* from, Fiber* to) {
#if defined(__x86_64__)
  RestoreContext(to);
  t_leaving = from;
  StartSwitch(from, to, true);
  vantra_fiber_swap(&from->sp, to->sp);
#else
  (void)from;
  (void)to;
#endif
  std::abort();
}

}  // namespace host::core

#if defined(__x86_64__)
extern "C" void vantra_fiber_main(host::core::Fiber* f) {
  host::core::FinishSwitch(f);
  f->entry(f->arg);
  std::abort();  // an entry ends with SwitchAway
}
#endif
