// DMA channel 1 walking source chains into VIF1, the MARK interrupt stall, and the
// fault reports for chains that leave console memory.
#include "platform/dma/Dmac.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/display/Display.h"
#include "platform/ee/eekernel.h"
#include "platform/gif/Gif.h"
#include "platform/gslib/libgraph.h"
#include "platform/host/Host.h"
#include "platform/hwreg/HwRegisters.h"
#include "platform/machine/Machine.h"
#include "platform/mem/ConsoleMemory.h"

namespace {

// Records FOGCOL writes: each chain below marks its steps by writing FOGCOL.
class Recorder : public host::gif::Output {
 public:
  void WriteRegister(std::uint8_t address, std::uint64_t value) override {
    if (address != 0x3d) return;
    fogcol.push_back(value);
    threads.push_back(std::this_thread::get_id());
  }
  void WriteHwreg(std::uint64_t) override {}
  std::vector<std::uint64_t> fogcol;
  std::vector<std::thread::id> threads;  // the host thread of each write
};
Recorder* g_recorder = nullptr;

enum : std::uint64_t { kRefe = 0, kCnt = 1, kNext = 2, kRef = 3, kRefs = 4, kCall = 5, kRet = 6, kEnd = 7 };
constexpr std::uint32_t kNop = 0, kDirect2 = 0x50000002;

// Writes quadwords at a console address.
class Chain {
 public:
  explicit Chain(std::uint32_t at) : m_at(at) {}
  std::uint32_t Tag(std::uint64_t id, std::uint32_t qwc, std::uint32_t addr, std::uint32_t vif0 = kNop,
                    std::uint32_t vif1 = kNop) {
    return Put(qwc | id << 28 | std::uint64_t{addr} << 32, vif0 | std::uint64_t{vif1} << 32);
  }
  // A PATH2 packet writing FOGCOL = value (two quadwords).
  std::uint32_t Fog(std::uint64_t value) {
    const std::uint32_t at = Put(1 | 1u << 15 | std::uint64_t{1} << 60, 0xe);
    Put(value, 0x3d);
    return at;
  }
  std::uint32_t Here() const { return m_at; }
  void Skip(std::uint32_t qwords) { m_at += qwords * 16; }

 private:
  std::uint32_t Put(std::uint64_t lo, std::uint64_t hi) {
    auto* q = static_cast<std::uint64_t*>(host::EePointer(m_at, 16));
    q[0] = lo;
    q[1] = hi;
    m_at += 16;
    return m_at - 16;
  }
  std::uint32_t m_at;
};

void Kick(std::uint32_t tadr) {
  HwWrite32(D1_QWC, 0);
  HwWrite32(D1_TADR, tadr);
  HwWrite32(D_STAT, 2);
  HwWrite32(D1_CHCR, 0x145);
}

host::RunResult RunGraphics(std::function<int()> body, host::MachineOptions options = {}) {
  return host::RunMachine(options, [body] {
    host::gif::SetOutput(g_recorder);
    return body();
  });
}

class DmaChainTest : public ::testing::Test {
 protected:
  void SetUp() override { g_recorder = &recorder; }
  void TearDown() override {
    host::gif::SetOutput(nullptr);
    g_recorder = nullptr;
  }
  Recorder recorder;
};

TEST_F(DmaChainTest, WalksEveryTagKindInOrder) {
  const host::RunResult r = RunGraphics([] {
    // Main chain at 0x0200000 (below the heap, which never hands out the program image's area), subroutines at 0x0210000, referenced packets at 0x0220000.
    Chain refs(0x0220000);
    const std::uint32_t pkt4 = refs.Fog(4), pkt6 = refs.Fog(6);
    Chain sub(0x0210000);
    const std::uint32_t sub1 = sub.Here();
    const std::uint32_t sub2 = Chain(0x0218000).Tag(kRet, 0, 0);
    sub.Tag(kCall, 2, sub2, kNop, kDirect2);  // second level; sends its data first
    sub.Fog(2);
    sub.Tag(kRet, 2, 0, kNop, kDirect2);  // where sub2 returns to
    sub.Fog(3);
    Chain far(0x0230000);
    Chain main(0x0200000);
    main.Tag(kCnt, 2, 0, kNop, kDirect2);
    main.Fog(1);
    main.Tag(kCall, 0, sub1);
    main.Tag(kRef, 2, pkt4, kNop, kDirect2);
    main.Tag(kRefs, 2, pkt4, kNop, kDirect2);
    main.Tag(kNext, 0, far.Here());
    far.Tag(kCnt, 0, 0);  // QWC 0 carries nothing
    far.Tag(kRefe, 2, pkt6, kNop, kDirect2);
    far.Fog(99);  // past REFE: never read
    Kick(0x0200000);
    return sceGsSyncPath(0, 0);
  });
  EXPECT_EQ(r.status, 0) << r.text;
  EXPECT_EQ(recorder.fogcol, (std::vector<std::uint64_t>{1, 2, 3, 4, 4, 6}));
  EXPECT_EQ(HwRead32(D_STAT) & 2, 2u);
  EXPECT_EQ(HwRead32(D1_CHCR) & 0x100, 0u);
}

TEST_F(DmaChainTest, AddressesOutsideConsoleMemoryAreFaultsNamingTheTag) {
  struct Case {
    const char* name;
    void (*build)();
    const char* report;
  };
  const Case cases[] = {
      {"REF data in the console kernel's megabyte",
       [] { Chain(0x0200000).Tag(kRef, 2, 0x00000100, kNop, kDirect2); },
       "tag at 0x00200000 (REF, QWC 2, ADDR 0x00000100): data at 0x00000100 (32 bytes) lies outside console memory"},
      {"NEXT beyond RAM",
       [] { Chain(0x0200000).Tag(kNext, 0, 0x05000000); },
       "tag at 0x05000000 (16 bytes) lies outside console memory"},
      {"a third nested CALL",
       [] {
         Chain c(0x0200000);
         c.Tag(kCall, 0, 0x0200010);
         c.Tag(kCall, 0, 0x0200020);
         c.Tag(kCall, 0, 0x0200030);
       },
       "third nested CALL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto build = c.build;
    const host::RunResult r = RunGraphics([build] {
      build();
      Kick(0x0200000);
      sceGsSyncPath(0, 0);
      return 0;
    });
    EXPECT_EQ(r.status, host::kExitDeviceFault);
    EXPECT_NE(r.text.find(c.report), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("DMA channel 1 (VIF1), chain started at 0x00200000"), std::string::npos) << r.text;
  }
}

// MARK then NOP with the interrupt bit: VIF1 raises its interrupt and the chain waits
// until the handler writes FBRST.STC; the channel's end raises its DMA interrupt.
std::uint32_t g_markSeen;
std::vector<std::uint64_t> g_fogAtInterrupt;
int g_dmacEnds;

TEST_F(DmaChainTest, MarkInterruptStallsUntilResumed) {
  g_markSeen = 0;
  g_dmacEnds = 0;
  const host::RunResult r = RunGraphics([] {
    AddIntcHandler(INTC_VIF1, [](int) {
      g_markSeen = HwRead32(VIF1_MARK);
      g_fogAtInterrupt = g_recorder->fogcol;
      HwWrite32(VIF1_FBRST, 8);
      return 0;
    }, -1);
    EnableIntc(INTC_VIF1);
    AddDmacHandler(1, [](int) { ++g_dmacEnds; return 0; }, -1);
    EnableDmac(1);
    Chain c(0x0200000);
    c.Tag(kCnt, 2, 0, kNop, kDirect2);
    c.Fog(1);
    c.Tag(kCnt, 0, 0, 0x07001234, 0x80000000);  // MARK 0x1234, NOP with the interrupt bit
    c.Tag(kCnt, 2, 0, kNop, kDirect2);
    c.Fog(2);
    c.Tag(kEnd, 0, 0);
    Kick(0x0200000);
    return sceGsSyncPath(0, 0);
  });
  EXPECT_EQ(r.status, 0) << r.text;
  EXPECT_EQ(g_markSeen, 0x1234u);
  EXPECT_EQ(g_fogAtInterrupt, (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(recorder.fogcol, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(g_dmacEnds, 1);
}

// In real time a chain kicked by the running thread, which then waits for the paths in
// its wait loop, is walked on that thread at its next delivery point, rather than by the
// driver while the thread sleeps. (A kick that meets an earlier event still waiting for
// the driver, such as the field's timer, goes the driver's way behind it: a few may.)
TEST_F(DmaChainTest, InRealTimeAChainKickedByTheRunningThreadIsWalkedOnThatThread) {
  static std::thread::id s_main;
  host::MachineOptions options;
  options.virtualTime = false;
  const host::RunResult r = RunGraphics(
      [] {
        s_main = std::this_thread::get_id();
        Chain c(0x0200000);
        c.Tag(kCnt, 2, 0, kNop, kDirect2);
        c.Fog(7);
        c.Tag(kEnd, 0, 0);
        for (int i = 0; i < 50; ++i) {
          Kick(0x0200000);
          if (sceGsSyncPath(0, 0) != 0) return 1;
        }
        return 0;
      },
      options);
  EXPECT_EQ(r.status, 0) << r.text;
  ASSERT_EQ(recorder.threads.size(), 50u);
  EXPECT_GE(std::count(recorder.threads.begin(), recorder.threads.end(), s_main), 40);
}

}  // namespace
