// The I/O processor's kernel: its threads, semaphore results, interrupts, the
// vertical-blank wait and system memory.
#include "platform/iop/iopkernel.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host/Host.h"
#include "platform/machine/Machine.h"
#include "platform/mem/ConsoleMemory.h"

namespace {

// Records the order of events across the I/O processor's threads, and the semaphore test compares
// it with the expected sequence.
std::string g_log;
// Set by the I/O-processor thread once body returns, while the main thread spins until it is 1.
volatile int g_done;

// Runs body as a thread of the I/O processor (priority 80) while the main processor's
// main thread waits for it.
void RunOnIop(void (*body)(void*)) {
  g_log.clear();
  g_done = 0;
  const auto r = host::RunMachine(host::MachineOptions{}, [body] {
    struct Box {
      void (*body)(void*);
    };
    // The thread's lambda captures nothing, so it reaches body through this static.
    static Box box;
    box.body = body;
    host::LaunchThread(host::Cpu::Iop, [](void*) {
      box.body(nullptr);
      g_done = 1;
    }, nullptr, 80);
    while (!g_done) host_SpinWait();
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
  EXPECT_EQ(g_done, 1);
}

int NewThread(void (*fn)(void*), int priority) {
  iop::ThreadParam p{};
  p.attr = iop::TH_C;
  p.thread = fn;
  p.stacksize = 2048;
  p.priority = priority;
  return iop::CreateThread(&p);
}

int NewSema(int init, int max) {
  iop::SemaParam p{};
  p.attr = 1;
  p.initial = init;
  p.max = max;
  return iop::CreateSema(&p);
}

TEST(IopKernel, SemaphoreResultsAndPreemptionByTheReleasedThread) {
  RunOnIop([](void*) {
    EXPECT_EQ(iop::CreateThread(nullptr), iop::KE_ERROR);
    iop::ThreadParam bad{0, 0, [](void*) {}, 2048, 0};
    EXPECT_EQ(iop::CreateThread(&bad), iop::KE_ILLEGAL_PRIORITY);

    // The maximum is 1, so the first signal raises the count from 0 to 1. The second signal
    // reports overflow and leaves the count at 1, as ReferSemaStatus shows.
    const int s = NewSema(0, 1);
    EXPECT_EQ(iop::PollSema(s), iop::KE_SEMA_ZERO);
    EXPECT_EQ(iop::SignalSema(s), iop::KE_OK);
    EXPECT_EQ(iop::SignalSema(s), iop::KE_SEMA_OVF);
    iop::SemaInfo info{};
    EXPECT_EQ(iop::ReferSemaStatus(s, &info), iop::KE_OK);
    EXPECT_EQ(info.current, 1);
    EXPECT_EQ(iop::PollSema(s), iop::KE_OK);
    EXPECT_EQ(iop::WaitSema(999), iop::KE_UNKNOWN_SEMID);

    static int s_sema;
    s_sema = s;
    // Priority 20 outranks this thread's 80, so the feeder runs at once on StartThread and blocks.
    // The signal wakes it to log "f" before "1", and deleting the semaphore wakes it with an
    // error, so it logs "d" before "2", giving "f1d2".
    const int feeder = NewThread([](void*) {
      for (;;) {
        const int r = iop::WaitSema(s_sema);
        g_log += r == iop::KE_OK ? "f" : "d";
        if (r != iop::KE_OK) return;
      }
    }, 20);
    EXPECT_EQ(iop::StartThread(feeder, nullptr), iop::KE_OK);  // runs and waits
    EXPECT_EQ(iop::StartThread(feeder, nullptr), iop::KE_NOT_DORMANT);
    iop::SignalSema(s);
    g_log += "1";
    iop::DeleteSema(s);
    g_log += "2";
  });
  EXPECT_EQ(g_log, "f1d2");
}

// Counts runs of the sound-DMA interrupt handler.
int g_line36;

TEST(IopKernel, SuspendedInterruptsHoldTheSoundDmaHandlerBack) {
  RunOnIop([](void*) {
    static int s_sema;
    s_sema = NewSema(0, 1);
    EXPECT_EQ(iop::RegisterIntrHandler(iop::IOP_IRQ_DMA_SPU, 1, [](void*) {
      ++g_line36;
      iop::iSignalSema(s_sema);
      return 1;
    }, nullptr), iop::KE_OK);
    EXPECT_EQ(iop::RegisterIntrHandler(iop::IOP_IRQ_DMA_SPU, 1, [](void*) { return 1; }, nullptr),
              iop::KE_FOUND_HANDLER);
    iop::EnableIntr(iop::IOP_IRQ_DMA_SPU);

    int state = 0;
    // While interrupts are suspended, the raised interrupt stays pending, so neither the handler
    // runs nor the semaphore gets a count. CpuResumeIntr then runs the handler once.
    EXPECT_EQ(iop::CpuSuspendIntr(&state), iop::KE_OK);
    host::iop::RaiseIntr(iop::IOP_IRQ_DMA_SPU);
    iop::PollSema(s_sema);
    EXPECT_EQ(g_line36, 0);
    iop::CpuResumeIntr(state);
    EXPECT_EQ(g_line36, 1);
    EXPECT_EQ(iop::PollSema(s_sema), iop::KE_OK);

    // An interrupt from the main processor's side reaches a waiting thread.
    host::ScheduleEvent(host::Cpu::Iop, host::Now() + 5000,
                        [] { host::iop::RaiseIntr(iop::IOP_IRQ_DMA_SPU); });
    // Machine time was still 0 here, so the wait jumps time to the event at 5000 ns, whose
    // interrupt signals the semaphore.
    EXPECT_EQ(iop::WaitSema(s_sema), iop::KE_OK);
    EXPECT_EQ(host::Now(), 5000u);
    EXPECT_EQ(iop::ReleaseIntrHandler(iop::IOP_IRQ_DMA_SPU), iop::KE_OK);
    // The handler is already released, so a second release finds none.
    EXPECT_EQ(iop::ReleaseIntrHandler(iop::IOP_IRQ_DMA_SPU), iop::KE_NOTFOUND_HANDLER);
  });
}

TEST(IopKernel, DelayAndVerticalBlankWaitsFollowMachineTime) {
  RunOnIop([](void*) {
    // DelayThread takes microseconds, so 2500 becomes 2,500,000 ns. That is still inside the first
    // field, so the next vertical-blank start is at one field.
    iop::DelayThread(2500);
    EXPECT_EQ(host::Now(), 2'500'000u);
    iop::WaitVblankStart();
    EXPECT_EQ(host::Now(), host::kFieldNs);
    iop::WaitVblankEnd();
    // The blank ends kVblankLines lines after its field starts.
    EXPECT_EQ(host::Now(), host::kFieldNs + host::kVblankLines * host::kLineNs);
    iop::WaitVblankStart();
    EXPECT_EQ(host::Now(), 2 * host::kFieldNs);
  });
}

TEST(IopKernel, SystemMemoryIsFirstFitFromLowAddresses) {
  RunOnIop([](void*) {
    std::uint8_t* ram = host::IopRam();
    const iop::u32 total = iop::QueryTotalFreeMemSize();
    EXPECT_EQ(total, iop::QueryMaxFreeMemSize());
    // Sizes round up in steps of 256, so 1000 takes 1024 and 1 takes 256, and each block sits
    // right after the previous one.
    void* a = iop::AllocSysMemory(iop::ALLOC_FIRST, 1000, nullptr);  // rounds to 1024
    void* b = iop::AllocSysMemory(iop::ALLOC_FIRST, 1, nullptr);
    void* c = iop::AllocSysMemory(iop::ALLOC_FIRST, 4096, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_GT(static_cast<std::uint8_t*>(a) - ram, 0);  // address 0 is never handed out
    EXPECT_EQ(static_cast<std::uint8_t*>(b), static_cast<std::uint8_t*>(a) + 1024);
    EXPECT_EQ(static_cast<std::uint8_t*>(c), static_cast<std::uint8_t*>(b) + 256);
    EXPECT_EQ(iop::FreeSysMemory(a), iop::KE_OK);
    EXPECT_EQ(iop::FreeSysMemory(a), iop::KE_ERROR);
    // Too big for the freed gap: placed after the last block.
    EXPECT_EQ(iop::AllocSysMemory(iop::ALLOC_FIRST, 2000, nullptr), static_cast<std::uint8_t*>(c) + 4096);
    EXPECT_EQ(iop::AllocSysMemory(iop::ALLOC_FIRST, 512, nullptr), a);  // the first gap that fits
    void* top = iop::AllocSysMemory(iop::ALLOC_LAST, 256, nullptr);
    EXPECT_EQ(static_cast<std::uint8_t*>(top), ram + host::kIopRamSize - 256);
    // A 4 MB request and a zero size both come back null.
    EXPECT_EQ(iop::AllocSysMemory(iop::ALLOC_FIRST, 4u << 20, nullptr), nullptr);
    EXPECT_EQ(iop::AllocSysMemory(iop::ALLOC_FIRST, 0, nullptr), nullptr);
    EXPECT_EQ(iop::FreeSysMemory(ram + 7), iop::KE_ERROR);
    // Still held are the reused 512, b's 256, c's 4096, the 2000 rounded to 2048 and the top 256,
    // while a's 1024 was freed.
    EXPECT_EQ(iop::QueryTotalFreeMemSize(), total - 512 - 256 - 4096 - 2048 - 256);
  });
}

}  // namespace
