// The deferred release list: blocks are freed at the third frame end after their
// hand-over, and a flush frees everything once.
#include <gtest/gtest.h>

#include "core/memory/mem_Heap.h"
#include "render/scene/scn_DeferredRelease.h"
#include "tests/render/RenderTestUtil.h"

namespace {

int Chunks() { return Mem_GlobalHeap().AllocatedChunks() + Mem_SmallHeap().AllocatedChunks(); }

TEST(DeferredRelease, NullIsNotQueued) {
  render_test::RunOk([] {
    EXPECT_EQ(Scene_FreeAfterFrame(nullptr), 0);
    EXPECT_EQ(scn_DeferredRelease::Instance(), nullptr);
  });
}

TEST(DeferredRelease, BlocksAreFreedAtTheThirdFrameEnd) {
  render_test::RunOk([] {
    // The list object and the storage of its three lists exist before the measured
    // blocks, so only they count.
    Scene_FreeAfterFrame(new u8[16]);
    scn_DeferredRelease* list = scn_DeferredRelease::Instance();
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 3; ++i) {
      list->Update();
      Scene_FreeAfterFrame(new u8[16]);
    }
    for (int i = 0; i < 3; ++i) list->Update();
    const int before = Chunks();
    // Two blocks handed over one frame apart: each goes at its own third frame end.
    Scene_FreeAfterFrame(new u8[4096]);
    const int afterOne = Chunks();        // the block and its holder
    list->Update();                       // frame end 1 of the first block
    Scene_FreeAfterFrame(new u8[4096]);
    list->Update();                       // 2 (1 of the second)
    EXPECT_EQ(Chunks(), afterOne + 2);
    list->Update();                       // 3: the first block and its holder go
    EXPECT_EQ(Chunks(), afterOne);
    list->Update();                       // the second block's third frame end
    EXPECT_EQ(Chunks(), before);
    list->Update();
    EXPECT_EQ(Chunks(), before);
  });
}

TEST(DeferredRelease, FlushFreesEverythingOnceWhateverTheIndex) {
  render_test::RunOk([] {
    Scene_FreeAfterFrame(new u8[64]);
    scn_DeferredRelease::Instance()->Update();
    const int base = Chunks();
    Scene_FreeAfterFrame(new u8[64]);
    scn_DeferredRelease::Instance()->Update();
    Scene_FreeAfterFrame(new u8[64]);
    Scene_FlushFreeList();
    EXPECT_EQ(scn_DeferredRelease::Instance(), nullptr);
    // Everything queued is gone, and so is the list object (the sanitizer catches a
    // block freed twice).
    EXPECT_LT(Chunks(), base);
    Scene_FlushFreeList();
    // A later hand-over makes a fresh list.
    Scene_FreeAfterFrame(new u8[64]);
    EXPECT_NE(scn_DeferredRelease::Instance(), nullptr);
  });
}

}  // namespace
