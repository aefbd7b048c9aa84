// The frame cycle on the host kernel: pacing and the detail factor, the updates a
// frame end runs, chain overflow, the chain checker, and a synchronised layer that the
// hardware is reading.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FrameTestMachine.h"
#include "core/input/inp_PadManager.h"
#include "core/memory/mem_Heap.h"
#include "core/system/sys_Thread.h"
#include "core/system/Options.h"
#include "platform/ee/eekernel.h"
#include "platform/hwreg/HwRegisters.h"
#include "platform/machine/Machine.h"
#include "platform/pad/PadHost.h"
#include "platform/mem/ConsoleMemory.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/device/Renderer.h"
#include "render/queue/gfx_HwCodes.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/device/gfx_VifSyncThread.h"
#include "render/scene/scn_Scene.h"

namespace {

std::vector<std::string>* g_Log;

class Counted : public scn_SceneObject {
 public:
  Counted(int layer, const char* name) : scn_SceneObject(layer), m_Name(name) {}
  void Update() override { g_Log->push_back(m_Name); }
  const char* m_Name;
};

void Frame(int waitVSync, int update, std::uint64_t computeNs = 0) {
  RenderDevice_BeginFrame();
  if (computeNs) host::ConsumeTime(computeNs);
  RenderDevice_EndFrame(waitVSync, update);
}

TEST(FrameCycle, InitShowsTwoWarmUpFramesAndLeavesTheFactorAtOne) {
  const host::RunResult r = RunFrameMachine([] {
    ASSERT_EQ(RenderDevice_Init(), 1);
    EXPECT_EQ(g_FrameCount, 2u);
    EXPECT_EQ(g_DetailFactor, 1.0f);
    EXPECT_EQ(RenderDevice_WaitDmaIdle(), 0);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(FrameCycle, PacingRaisesOnTimeAndLowersAfterThreeLateFrames) {
  const host::RunResult r = RunFrameMachine([] {
    ASSERT_EQ(RenderDevice_Init(), 1);
    // The warm-up frames did not pace, so vertical blanks have passed: the first paced
    // frame counts as late. Start from a frame on time.
    Frame(1, 1);
    g_DetailFactor = 0.9f;
    Frame(1, 1);  // on time: waits for the blank, +0.05
    EXPECT_FLOAT_EQ(g_DetailFactor, 0.95f);
    Frame(1, 1);
    Frame(1, 1);
    EXPECT_FLOAT_EQ(g_DetailFactor, 1.0f);  // never above 1.0

    const std::uint64_t late = 20000000;  // 20 ms of computing: a blank passes
    Frame(1, 1, late);
    Frame(1, 1, late);
    EXPECT_FLOAT_EQ(g_DetailFactor, 1.0f);
    Frame(1, 1, late);
    EXPECT_FLOAT_EQ(g_DetailFactor, 0.75f);
    EXPECT_EQ(g_RenderDevice.lateCount, 0);

    // An on-time frame restarts the count.
    Frame(1, 1, late);
    Frame(1, 1, late);
    Frame(1, 1);
    Frame(1, 1, late);
    Frame(1, 1, late);
    EXPECT_FLOAT_EQ(g_DetailFactor, 0.8f);
    EXPECT_EQ(g_RenderDevice.lateCount, 2);

    // The floor.
    g_DetailFactor = 0.2f;
    g_RenderDevice.lateCount = 0;
    for (int i = 0; i < 3; ++i) Frame(1, 1, late);
    EXPECT_FLOAT_EQ(g_DetailFactor, 0.1f);

    // waitVSync 0 changes neither the factor nor the count.
    g_RenderDevice.lateCount = 1;
    const u32 before = g_FrameCount;
    for (int i = 0; i < 3; ++i) Frame(0, 1, late);
    EXPECT_FLOAT_EQ(g_DetailFactor, 0.1f);
    EXPECT_EQ(g_RenderDevice.lateCount, 1);
    EXPECT_EQ(g_FrameCount, before + 3);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(FrameCycle, UpdateZeroRunsTheSynchronisedLayersOnly) {
  const host::RunResult r = RunFrameMachine([] {
    std::vector<std::string> log;
    g_Log = &log;
    ASSERT_EQ(RenderDevice_Init(), 1);
    Counted plain(0, "backdrop"), async(15, "pitcrew"), sync(16, "skid");
    Frame(0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"skid"}));
    log.clear();
    Frame(0, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"skid", "pitcrew"}));
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(FrameCycle, ScreenPositionMovesBothBuffersByTwoUnitsPerStep) {
  const host::RunResult r = RunFrameMachine([] {
    ASSERT_EQ(RenderDevice_Init(), 1);
    const u64 saved = RenderDevice_DisplayRegister(0);
    g_Options.screenX = 3;
    g_Options.screenY = -2;
    Frame(0, 1);
    for (int i = 0; i < 2; ++i) {
      const u64 d = RenderDevice_DisplayRegister(i);
      EXPECT_EQ(d & 0xfff, (saved & 0xfff) + 6);
      EXPECT_EQ((d >> 12) & 0x7ff, ((saved >> 12) & 0x7ff) - 4);
      EXPECT_EQ(d >> 23, saved >> 23);
    }
    g_Options.screenX = g_Options.screenY = 0;
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(FrameCycle, TheFrameEndSendsThePadsMotorValues) {
  const host::RunResult r = RunFrameMachine([] {
    ASSERT_EQ(RenderDevice_Init(), 1);
    inp_PadManager* pads = inp_PadManager::Get();
    host::pad::AttachPad(1, 7);  // port 0 stays empty
    bool ready = false;
    for (int i = 0; i < 40 && !ready; ++i) ready = pads->Update(1) != 0;
    ASSERT_TRUE(ready);
    pads->SetPortVibration(1, 1);
    pads->SetMotor(1, 1, 200);
    EXPECT_EQ(host::pad::View(1).values[1], 0) << "held until the frame end";
    Frame(0, 1);
    EXPECT_EQ(host::pad::View(1).values[1], 200);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

// The device's and the renderer's own writers leave a chain that the checker accepts
// and that the hardware runs to its end.
TEST(FrameCycle, TintViewClearAndPathTwoReferenceMakeAWellFormedChain) {
  const host::RunResult r = RunFrameMachine([] {
    ASSERT_EQ(RenderDevice_Init(), 1);
    gfx_View* view = gfx_View_Create();
    const void* packet = MakeSpritePacket(0, 0, 64, 64, 0x80ffffff, 100);
    RenderDevice_BeginFrame();
    Renderer_ClearView(view);
    RenderDevice_DrawTint(20, 0x102030, 0x40, 1, 16);
    RenderDevice_DrawTint(0, 0x102030, 0x40, 0, 16);  // no sprites: empty blocks
    RenderDevice_RefGifPacket(packet);
    RenderDevice_EndFrame(0, 1);
    EXPECT_EQ(RenderDevice_CheckChain(gfx_RenderQueue::GetPrologue(), 0, "x"), 1);
    EXPECT_EQ(RenderDevice_WaitDmaIdle(), 0);
    gfx_View_Destroy(&view);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

// Fills the chain so that after the end-of-frame mark `spare` bytes remain (negative:
// the mark does not fit).
void FillChain(int quadwordsLeftBeforeMark) {
  static u8* packet = nullptr;
  packet = static_cast<u8*>(Mem_AllocAligned(16, 16));
  std::memset(packet, 0, 16);
  reinterpret_cast<u64*>(packet)[0] = gfx::DmaTag(gfx::kDmaRet, 0, 0);
  const int used = static_cast<int>(gfx_RenderQueue::GetCursor() - gfx_RenderQueue::GetChainStart());
  const int total = gfx_RenderQueue::GetSize() / 16;
  for (int i = used / 16; i < total - quadwordsLeftBeforeMark; ++i) gfx_RenderQueue::Call(packet);
}

TEST(FrameCycle, AChainThatFillsItsBufferExactlyIsAccepted) {
  const host::RunResult r = RunFrameMachine([] {
    ASSERT_EQ(RenderDevice_Init(), 1);
    RenderDevice_BeginFrame();
    FillChain(1);  // the mark takes the last quadword
    RenderDevice_EndFrame(0, 1);
    EXPECT_EQ(RenderDevice_WaitDmaIdle(), 0);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(FrameCycle, OneQuadwordMoreIsFatalAtTheFrameEnd) {
  const host::RunResult r = RunFrameMachine([] {
    ASSERT_EQ(RenderDevice_Init(), 1);
    RenderDevice_BeginFrame();
    FillChain(0);
    RenderDevice_EndFrame(0, 1);
    ADD_FAILURE() << "the frame end went on";
  });
  EXPECT_EQ(r.status, host::kExitFatal);
  EXPECT_NE(r.text.find("Master DMA Buffer Full!"), std::string::npos) << r.text;
}

TEST(FrameCycle, AChainThatNeverFinishesReachesTheSyncTimeoutReport) {
  const host::RunResult r = RunFrameMachine([] {
    ASSERT_EQ(RenderDevice_Init(), 1);
    g_FramesInFlight = g_FramesInFlight + 1;  // a chain the hardware will never finish
    Frame(0, 1);
    ADD_FAILURE() << "the frame end went on";
  });
  EXPECT_EQ(r.status, host::kExitFatal);
  EXPECT_NE(r.text.find("Fatal - GS Sync Timeout:"), std::string::npos) << r.text;
}

// A chain in console memory, written quadword by quadword.
struct Chain {
  u32* words;
  int at = 0;
  explicit Chain(int qwords) : words(static_cast<u32*>(Mem_AllocAligned(qwords * 16, 16))) {
    std::memset(words, 0, qwords * 16);
  }
  u32 Address(int qword) const { return host::EeAddress(words + qword * 4); }
  void Tag(u32 id, u32 qwc, u32 addr, u32 vif0 = 0, u32 vif1 = 0) {
    const u64 tag = gfx::DmaTag(id, qwc, addr);
    words[at * 4] = static_cast<u32>(tag);
    words[at * 4 + 1] = static_cast<u32>(tag >> 32);
    words[at * 4 + 2] = vif0;
    words[at * 4 + 3] = vif1;
    ++at;
  }
  void Words(u32 a, u32 b, u32 c, u32 d) {
    words[at * 4] = a;
    words[at * 4 + 1] = b;
    words[at * 4 + 2] = c;
    words[at * 4 + 3] = d;
    ++at;
  }
};

TEST(ChainCheck, AcceptsWellFormedChainsAndRejectsWhatChannelOneCannotRun) {
  const host::RunResult r = RunFrameMachine([] {
    // A packet that returns, CALLed from a well-formed chain.
    Chain ret(1);
    ret.Tag(gfx::kDmaRet, 0, 0);
    {
      Chain c(8);
      c.Tag(gfx::kDmaCnt, 1, 0, gfx::kVifStcycl44, gfx::VifUnpackV4_32(1, 0, false));
      c.Words(1, 2, 3, 4);
      c.Tag(gfx::kDmaCall, 0, ret.Address(0));
      c.Tag(gfx::kDmaCnt, 0, 0, gfx::VifMark(0x1000), gfx::kVifNop | gfx::kVifInterrupt);
      c.Tag(gfx::kDmaEnd, 0, 0);
      EXPECT_EQ(RenderDevice_CheckChain(c.words, 0, "x"), 1);
    }
    {
      // Three nested CALLs: the third has no room on the stack.
      Chain inner(4);
      inner.Tag(gfx::kDmaCall, 0, ret.Address(0));  // depth 3
      inner.Tag(gfx::kDmaRet, 0, 0);
      Chain middle(4);
      middle.Tag(gfx::kDmaCall, 0, inner.Address(0));  // depth 2
      middle.Tag(gfx::kDmaRet, 0, 0);
      Chain c(4);
      c.Tag(gfx::kDmaCall, 0, middle.Address(0));  // depth 1
      c.Tag(gfx::kDmaEnd, 0, 0);
      EXPECT_EQ(RenderDevice_CheckChain(c.words, 0, "x"), 0);
    }
    {
      // MPG whose data would start at a word that is not 8-byte aligned: the code in the
      // tag's first VIF word puts its data at the tag's last word.
      Chain c(4);
      c.Tag(gfx::kDmaCnt, 1, 0, 0x4a010000, gfx::kVifNop);
      c.Words(0, 0, 0, 0);
      c.Tag(gfx::kDmaEnd, 0, 0);
      EXPECT_EQ(RenderDevice_CheckChain(c.words, 0, "x"), 0);
      c.words[2] = gfx::kVifNop;
      c.words[3] = 0x4a010000;  // data at the next quadword: aligned
      c.words[4] = 0;
      c.words[5] = 0;
      EXPECT_EQ(RenderDevice_CheckChain(c.words, 0, "x"), 1);
    }
    {
      // DIRECT whose data does not start on a quadword.
      Chain c(4);
      c.Tag(gfx::kDmaCnt, 1, 0, gfx::kVifDirect | 1, gfx::kVifNop);
      c.Words(0, 0, 0, 0);
      c.Tag(gfx::kDmaEnd, 0, 0);
      EXPECT_EQ(RenderDevice_CheckChain(c.words, 0, "x"), 0);
    }
    {
      // An S-32 UNPACK.
      Chain c(4);
      c.Tag(gfx::kDmaCnt, 1, 0, gfx::kVifNop, 0x60030000);
      c.Words(0, 0, 0, 0);
      c.Tag(gfx::kDmaEnd, 0, 0);
      EXPECT_EQ(RenderDevice_CheckChain(c.words, 0, "x"), 0);
    }
    {
      // A NEXT outside 0x100000 .. 0x8000000.
      Chain c(2);
      c.Tag(gfx::kDmaNext, 0, 0x80000);
      EXPECT_EQ(RenderDevice_CheckChain(c.words, 0, "x"), 0);
      c.at = 0;
      c.Tag(gfx::kDmaNext, 0, 0x8000000);
      EXPECT_EQ(RenderDevice_CheckChain(c.words, 0, "x"), 0);
    }
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

// A thread below the main thread's priority that holds a layer's semaphore until the
// main thread blocks.
class Holder : public sys_Thread {
 public:
  explicit Holder(int sema) : sys_Thread(2), m_Sema(sema) {}
  void Run() override {
    g_Log->push_back("holder releases layer 18");
    SignalSema(m_Sema);
  }
  int m_Sema;
};

TEST(LayerSync, AnUpdateWaitsWhileTheHardwareReadsItsLayer) {
  const host::RunResult r = RunFrameMachine([] {
    std::vector<std::string> log;
    g_Log = &log;
    ASSERT_EQ(RenderDevice_Init(), 1);
    Counted skid(16, "update skid trails");
    // The chain reads layer 16; inside it, layer 18 begins, whose semaphore another
    // thread holds: VIF1 stops there with layer 16 taken on the DMA's behalf.
    const int sema18 = gfx_VifSyncThread::LayerSemaphore(18);
    ASSERT_GE(sema18, 0);
    ASSERT_EQ(WaitSema(sema18), sema18);
    Chain c(8);
    c.Tag(gfx::kDmaCnt, 0, 0, gfx::VifMark(0x5000 + 16), gfx::kVifNop | gfx::kVifInterrupt);
    c.Tag(gfx::kDmaCnt, 0, 0, gfx::VifMark(0x5000 + 18), gfx::kVifNop | gfx::kVifInterrupt);
    c.Tag(gfx::kDmaCnt, 0, 0, gfx::VifMark(0x6000 + 18), gfx::kVifNop | gfx::kVifInterrupt);
    c.Tag(gfx::kDmaCnt, 0, 0, gfx::VifMark(0x6000 + 16), gfx::kVifNop | gfx::kVifInterrupt);
    c.Tag(gfx::kDmaCnt, 0, 0, gfx::VifMark(0x1000), gfx::kVifNop | gfx::kVifInterrupt);
    c.Tag(gfx::kDmaEnd, 0, 0);
    ASSERT_EQ(RenderDevice_WaitDmaIdle(), 0);  // the warm-up frames' chain
    g_FramesInFlight = g_FramesInFlight + 1;
    HwWrite32(D1_QWC, 0);
    HwWrite32(D1_TADR, c.Address(0));
    HwWrite32(D1_CHCR, 0x145);
    Holder holder(sema18);
    holder.Start();
    scn_Scene::Get()->UpdateSync(0, 29);
    log.push_back("main goes on");
    EXPECT_EQ(RenderDevice_WaitDmaIdle(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"holder releases layer 18", "update skid trails", "main goes on"}));
    holder.Join();
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(LayerSync, MarksOutsideTheFourCodesDoNotLeaveVifOneStopped) {
  const host::RunResult r = RunFrameMachine([] {
    ASSERT_EQ(RenderDevice_Init(), 1);
    Chain c(4);
    c.Tag(gfx::kDmaCnt, 0, 0, gfx::VifMark(0x2345), gfx::kVifNop | gfx::kVifInterrupt);
    c.Tag(gfx::kDmaCnt, 0, 0, gfx::VifMark(0x5000 + 3), gfx::kVifNop | gfx::kVifInterrupt);  // no semaphore
    c.Tag(gfx::kDmaCnt, 0, 0, gfx::VifMark(0x1000), gfx::kVifNop | gfx::kVifInterrupt);
    c.Tag(gfx::kDmaEnd, 0, 0);
    ASSERT_EQ(RenderDevice_WaitDmaIdle(), 0);  // the warm-up frames' chain
    g_FramesInFlight = g_FramesInFlight + 1;
    HwWrite32(D1_QWC, 0);
    HwWrite32(D1_TADR, c.Address(0));
    HwWrite32(D1_CHCR, 0x145);
    EXPECT_EQ(RenderDevice_WaitDmaIdle(), 0);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

}  // namespace
