// Whose code runs on a host thread: the main processor's game code (its threads and
// handlers, wherever they run) against the machine's own code and everyone else.
#include "platform/machine/EeGameCode.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <cstdint>

#include "platform/ee/eekernel.h"
#include "platform/host/Host.h"
#include "platform/machine/Machine.h"

namespace {

constexpr int kCauseAtCall = INTC_TIM0;
constexpr int kCauseOnDriver = INTC_TIM0 + 1;

std::map<std::string, bool> g_inGameCode;  // where InEeGameCode() was asked -> its answer
std::uintptr_t g_mainStack;  // an address on the main thread's stack
int g_sema;
volatile bool g_iopDone;

void Note(const char* where) { g_inGameCode[where] = host::InEeGameCode(); }

TEST(EeGameCode, FollowsWhoseCodeRunsOnEveryThread) {
  g_inGameCode.clear();
  g_iopDone = false;
  Note("test thread");
  const auto r = host::RunMachine(host::MachineOptions{}, [] {
    int here = 0;
    g_mainStack = reinterpret_cast<std::uintptr_t>(&here);
    Note("main thread");
    {
      host::HostCodeScope hostCode;
      Note("host call");
      {
        host::EeGameCodeScope game;
        Note("game callback inside a host call");
      }
      Note("host call after the callback");
    }
    SemaParam sp{};
    sp.max_count = 1;
    g_sema = CreateSema(&sp);

    // Interrupt work delivered at a kernel call or poll point runs on this thread,
    // inside the call.
    AddIntcHandler(kCauseAtCall, [](int) { Note("handler at a kernel call"); return 0; }, 0);
    host::RaiseIntc(kCauseAtCall);
    EnableIntc(kCauseAtCall);
    host::ScheduleEvent(host::Cpu::Ee, host::Now(), [] { Note("event at a poll point"); });
    host_PollPoint();

    // While this thread waits, the driver runs the event and the handler it raises.
    AddIntcHandler(kCauseOnDriver, [](int) {
      Note("handler on the driver");
      // The driver's stack, not the waiting thread's (a host thread's or fiber's own,
      // megabytes apart).
      int there = 0;
      const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(&there);
      EXPECT_GT(at > g_mainStack ? at - g_mainStack : g_mainStack - at, std::uintptr_t{1} << 20);
      iSignalSema(g_sema);
      return 0;
    }, 0);
    EnableIntc(kCauseOnDriver);
    host::ScheduleEvent(host::Cpu::Ee, host::Now() + 1000, [] {
      Note("event callback");
      host::RaiseIntc(kCauseOnDriver);
    });
    WaitSema(g_sema);
    SetAlarm(1, [](int, u16, void*) {
      Note("alarm handler");
      iSignalSema(g_sema);
    }, nullptr);
    WaitSema(g_sema);

    ThreadParam tp{};
    tp.func = [](void*) { Note("second thread"); };
    tp.initPriority = 16;  // runs at once, ahead of this thread
    StartThread(CreateThread(&tp), nullptr);
    host::LaunchThread(host::Cpu::Iop, [](void*) {
      Note("I/O processor thread");
      g_iopDone = true;
    }, nullptr, 10);
    while (!g_iopDone) host_SpinWait();
    Note("main thread after all that");
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
  const std::map<std::string, bool> expected = {
      {"test thread", false},
      {"main thread", true},
      {"host call", false},
      {"game callback inside a host call", true},
      {"host call after the callback", false},
      {"handler at a kernel call", true},
      {"event at a poll point", false},
      {"event callback", false},
      {"handler on the driver", true},
      {"alarm handler", true},
      {"second thread", true},
      {"I/O processor thread", false},
      {"main thread after all that", true},
  };
  EXPECT_EQ(g_inGameCode, expected);
}

}  // namespace
