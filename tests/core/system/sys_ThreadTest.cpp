#include "core/system/sys_Thread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory/mem_Heap.h"
#include "platform/ee/eekernel.h"
#include "platform/host/Host.h"
#include "platform/machine/Machine.h"

namespace {

// Everything here runs on the real kernel: each test boots a machine whose main
// thread starts the core's modules, then drives the pool.
host::RunResult Boot(std::function<int()> body) {
  return host::RunMachine(host::MachineOptions{}, [body] {
    Mem_StartUp();
    sys_Thread::StartUp();
    return body();
  });
}

std::vector<std::string>* g_Log;

class LoggingThread : public sys_Thread {
 public:
  LoggingThread(int priorityClass, const char* name, int waitSema = -1)
      : sys_Thread(priorityClass), m_Name(name), m_WaitSema(waitSema) {}
  void Run() override {
    g_Log->push_back(std::string(m_Name) + " runs");
    if (m_WaitSema >= 0) WaitSema(m_WaitSema);
    g_Log->push_back(std::string(m_Name) + " ends");
  }
  const char* m_Name;
  int m_WaitSema;
};

TEST(ThreadPool, MainThreadRunsAtPriority32FromStartUp) {
  const host::RunResult r = host::RunMachine(host::MachineOptions{}, [] {
    ChangeThreadPriority(GetThreadId(), 40);
    Mem_StartUp();
    sys_Thread::StartUp();
    ThreadParam p{};
    ReferThreadStatus(0, &p);
    return p.currentPriority;
  });
  EXPECT_EQ(r.status, 32) << r.text;
}

// Lets every ready thread of lower priority than main run until it blocks or ends.
void LetLowerThreadsRun() {
  ChangeThreadPriority(GetThreadId(), 100);
  ChangeThreadPriority(GetThreadId(), sys_Thread::kPriorities[sys_Thread::kMainThreadClass]);
}

TEST(ThreadPool, HandsOutSlotsInTurnAndRefusesANinthThread) {
  const host::RunResult r = Boot([] {
    std::vector<std::string> log;
    g_Log = &log;
    auto* first = new LoggingThread(0, "first");
    first->Start();
    if (first->GetSlot() != 0) return 10;
    LetLowerThreadsRun();
    if (log.size() != 2 || first->IsRunning()) return 11;
    delete first;
    auto* second = new LoggingThread(0, "second");
    second->Start();
    if (second->GetSlot() != 1) return 12;  // the slot after the first one's
    // Fill the other seven slots, wrapping round to slot 0; a ninth start is refused
    // and runs nothing.
    std::vector<LoggingThread*> more;
    for (int i = 0; i < 7; ++i) {
      more.push_back(new LoggingThread(0, "more"));
      if (more.back()->Start() < 0) return 13;
    }
    if (more.back()->GetSlot() != 0) return 14;
    LoggingThread refused(6, "refused");
    if (refused.Start() >= 0 || refused.GetSlot() != -1) return 15;
    LetLowerThreadsRun();
    for (const std::string& line : log)
      if (line.rfind("refused", 0) == 0) return 16;
    if (log.size() != 18) return 17;
    delete second;
    for (LoggingThread* t : more) delete t;
    return sys_Thread::LiveCount() == 1 ? 0 : 18;
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

int g_Wake = -1;
void WakeWorker(s32, u16, void*) { iSignalSema(g_Wake); }

TEST(ThreadPool, JoinReturnsAtOnceUnlessRunIsUnderWay) {
  const host::RunResult r = Boot([] {
    std::vector<std::string> log;
    g_Log = &log;
    {
      LoggingThread never(6, "never");
      never.Join();  // never started
    }
    // A thread of lower priority than main: Join right after Start returns before
    // the new thread has had the processor.
    LoggingThread low(0, "low");
    low.Start();
    low.Join();
    if (low.IsRunning() || !log.empty()) return 10;
    // A thread of higher priority runs at once and blocks; Join waits for its end,
    // which an alarm brings two lines later.
    SemaParam sp{};
    sp.max_count = 1;
    g_Wake = CreateSema(&sp);
    LoggingThread high(6, "high", g_Wake);
    high.Start();
    if (!high.IsRunning() || log.size() != 1 || log[0] != "high runs") return 11;
    const std::uint64_t before = host::Now();
    SetAlarm(2, &WakeWorker, nullptr);
    high.Join();
    if (high.IsRunning() || log.back() != "high ends") return 12;
    if (host::Now() < before + 2 * host::kLineNs) return 13;
    high.Join();  // Run has returned: at once
    // While main waited, the low thread had the processor.
    const std::vector<std::string> order = {"high runs", "low runs", "low ends", "high ends"};
    return log == order ? 0 : 14;
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
