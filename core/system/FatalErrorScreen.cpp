#include "core/system/FatalErrorScreen.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/input/evt_EventSystem.h"
#include "core/memory/mem_Heap.h"
#include "platform/dma/libdma.h"
#include "platform/ee/eekernel.h"
#include "platform/gslib/libdev.h"
#include "platform/gslib/libgraph.h"
#include "platform/vu/Vu.h"
#include "platform/machine/Machine.h"

namespace {

char g_message[kFatalErrorMessageSize];

// The double-buffer record of the screen.
sceGsDBuff g_fatalDBuff;

// Shows the message on the error stream and, when a machine runs this thread, as text
// on a cleared screen through the debug text console.
void FatalErrorScreen_Show(const char* message) {
  std::fputs(message, stderr);
  const std::size_t n = std::char_traits<char>::length(message);
  if (n == 0 || message[n - 1] != '\n') std::fputc('\n', stderr);
  std::fflush(stderr);
  if (GetThreadId() <= 0) return;  // no machine: nothing to draw on

  mem_HostAllocScope hostAllocations;
  sceDmaReset(1);
  WriteVuFbrst(0x202);  // VU0 and VU1 reset bits
  sceGsResetGraph(0, 1, 2, 1);
  sceGsSetDefDBuff(&g_fatalDBuff, SCE_GS_PSMCT24, 512, 256, SCE_GS_ZGREATER, SCE_GS_PSMZ24, 1);
  sceDevConsInit();
  const int console = sceDevConsOpen(0x7200, 0x7900, 75, 30);
  sceDevConsClear(console);
  sceDevConsPrintf(console, "%s", message);
  // host: the console loops for ever; here the loop draws two frames (both buffers
  // show the text) and the machine then halts. In real time (a window) it goes on
  // until the machine is stopped.
  for (int i = 0; i < 2 || !host::VirtualTime(); ++i) {
    sceDevConsDraw(console);
    sceGsSyncPath(0, 0);
    sceGsSetHalfOffset((i & 1) ? &g_fatalDBuff.draw1 : &g_fatalDBuff.draw0, 2048, 2048, !sceGsSyncV(0));
    sceGsSwapDBuff(&g_fatalDBuff, i);
    FlushCache(0);
    sceGsSyncPath(0, 0);
  }
}

}  // namespace

void FatalErrorScreen(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(g_message, sizeof g_message, format, args);
  va_end(args);
  // A recording that ends in a failure keeps everything up to it. The event system is
  // only asked if it exists: making it here would take heap memory, which may be what
  // ran out.
  if (evt_EventSystem* events = evt_EventSystem::Made()) events->FlushJournal();
  std::fflush(stdout);
  FatalErrorScreen_Show(g_message);
  {
    // The text goes to the host in a host string, which must not come from the heap
    // (the heap may be what ran out).
    mem_HostAllocScope hostAllocations;
    host::Halt(host::kExitFatal, g_message);
  }
  // host: Halt returns only when no machine runs on this thread (a program or test
  // that calls the game's code directly): the program ends with the fatal status.
  std::_Exit(host::kExitFatal);
}
