// The render trees: the culling test against one frustum, the walks of culled, unculled
// and sorted trees, the sorted list's bound, and the checks that refuse a damaged tree.
#include <gtest/gtest.h>

#include <cstring>

#include "core/memory/mem_Heap.h"
#include "render/landscape/LandscapeTree.h"
#include "render/texture/TextureManager.h"
#include "tests/render/landscape/LandscapeTestMachine.h"

namespace {

// The frustum of a camera at the origin looking along +z, near 1, far 100, half-angle
// atan(0.5): the visible sides at |x| = z / 2, the unclipped region to |x| = 4 z. In
// console memory, where the copy into the scratchpad reads it.
const gfx_Frustum& TestFrustum() {
  // The frustum goes on the console heap with 16-byte alignment, because it is copied into the
  // scratchpad from there. A new one is allocated on each call.
  auto* f = static_cast<gfx_Frustum*>(Mem_AllocAligned(sizeof(gfx_Frustum), 16));
  gfx_Frustum::Build(*f, Matrix44::kIdentity, 1.0f, 100.0f, 0.4636476f);
  return *f;
}

void BoxCorners(const float mn[3], const float mx[3], Vec4 out[8]) {
  // Corner j picks the max or min of each axis from the three tables. Corners 0 to 3 take max z
  // and 4 to 7 take min z, so corner 0 is (max, max, max) and corner 6 is (min, min, min).
  static constexpr bool kMaxX[8] = {true, false, false, true, true, false, false, true};
  static constexpr bool kMaxY[8] = {true, true, false, false, true, true, false, false};
  static constexpr bool kMaxZ[8] = {true, true, true, true, false, false, false, false};
  for (int j = 0; j < 8; ++j)
    out[j] = Vec4{kMaxX[j] ? mx[0] : mn[0], kMaxY[j] ? mx[1] : mn[1], kMaxZ[j] ? mx[2] : mn[2], 1.0f};
}

TEST(LandscapeTree, TheCullingTestOfBoxesAgainstOneFrustum) {
  const host::RunResult r = RunLandscapeMachine(iso::Tree{}, [] {
    // TestBox reads the planes loaded here, so they must be loaded before any case is tested.
    LandscapeTree_LoadPlanes(TestFrustum());
    struct Case {
      const char* what;
      float mn[3], mx[3];
      int result;
    };
    // A result of 0 means inside every tested plane, -1 means outside one, and other values are
    // bit masks of the planes a box crosses. A box from x 15 to 30 at z 40 to 50 crosses the
    // visible side (|x| = 20 to 25) but not the unclipped limit (4z = 160 to 200), so it gives 0.
    // From x 0 to 20 at z 2 to 4 it passes 4z = 8 to 16, so it gives 0x100. A corner lying exactly
    // on the near or far plane counts as inside.
    const Case cases[] = {
        {"inside every plane", {-1, -1, 40}, {1, 1, 50}, 0},
        {"behind the camera", {-1, -1, -10}, {1, 1, -5}, -1},
        {"beyond the far plane", {-1, -1, 150}, {1, 1, 160}, -1},
        {"beside the view", {100, -1, 40}, {110, 1, 50}, -1},
        {"across a side, inside the unclipped region", {15, -1, 40}, {30, 1, 50}, 0},
        {"across the right side's unclipped region", {0, -0.5f, 2}, {20, 0.5f, 4}, 0x100},
        {"across the near plane only", {-0.1f, -0.1f, 0.5f}, {0.1f, 0.1f, 1}, 0x001},
        {"its nearest corner on the near plane", {-0.1f, -0.1f, 1}, {0.1f, 0.1f, 5}, 0},
        {"its farthest corner on the far plane", {-1, -1, 95}, {1, 1, 100}, 0},
    };
    for (const Case& c : cases) {
      Vec4 corners[8];
      BoxCorners(c.mn, c.mx, corners);
      EXPECT_EQ(LandscapeTree_TestBox(corners, kLandscapePlanesAll), c.result) << c.what;
    }
    // A box that was found inside a plane is not tested against it again.
    Vec4 corners[8];
    const float mn[3] = {-1, -1, -10}, mx[3] = {1, 1, -5};
    BoxCorners(mn, mx, corners);
    EXPECT_EQ(LandscapeTree_TestBox(corners, 0), 0) << "behind, but no plane is left to test";
    // The mask picks which planes are tested. 0x001 alone tests only the near plane, which the box
    // lies wholly behind.
    EXPECT_EQ(LandscapeTree_TestBox(corners, 0x001), -1) << "behind the near plane alone";
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

// A landscape blob in console memory and its tree of root 0, prepared.
struct PreparedTree {
  // Root 0 gets the given leaves and the written blob is copied into 16-byte aligned console
  // memory. The first byte may be corrupted before the checks. ok is true only when both Check and
  // Init succeed. The bad-magic test expects both to pass despite the corrupted byte.
  PreparedTree(const std::vector<landscape::Leaf>& leaves, int noCull, bool badMagic = false) {
    landscape::Landscape l;
    l.trees[0] = leaves;
    files = landscape::Write(l);
    bytes = static_cast<int>(files.blob.size());
    blob = static_cast<u8*>(Mem_AllocAligned(bytes, 16));
    std::memcpy(blob, files.blob.data(), files.blob.size());
    if (badMagic) blob[0] = 'X';
    ok = LandscapeTree_Check(blob, bytes, 0, 0) && LandscapeTree_Init(blob, blob, bytes, &record, 1, noCull);
  }
  ~PreparedTree() { Mem_Free(blob); }
  // The middle z of the box of the leaf whose packet this is.
  float PacketZ(const void* packet) const {
    // Header word 1 is the node array and word 2 is the last node index, so the loop includes that
    // index. Words 4 and 10 point to two per-node corner arrays, and their z values are averaged.
    // The result is -1 when no node holds the packet.
    const u32* header = reinterpret_cast<const u32*>(blob);
    const u32* nodes = reinterpret_cast<const u32*>(static_cast<std::uintptr_t>(header[1]));
    for (u32 i = 0; i <= header[2]; ++i) {
      if (nodes[4 * i + 2] != static_cast<u32>(reinterpret_cast<std::uintptr_t>(packet))) continue;
      const Vec4* c0 = reinterpret_cast<const Vec4*>(static_cast<std::uintptr_t>(header[4]));
      const Vec4* c6 = reinterpret_cast<const Vec4*>(static_cast<std::uintptr_t>(header[4 + 6]));
      return 0.5f * (c0[i].z + c6[i].z);
    }
    return -1.0f;
  }
  landscape::Files files;
  // Init fills this record, which starts zeroed.
  tm_ModelRecord record{};
  u8* blob = nullptr;
  int bytes = 0;
  bool ok = false;
};

std::vector<LandscapeItem> Items() {
  // Items are copied so that later draws and clears do not change what a test is checking.
  return std::vector<LandscapeItem>(LandscapeItem_Items(), LandscapeItem_Items() + LandscapeItem_Count());
}

const float kCamera[3] = {0, 0, 0};

TEST(LandscapeTree, UnculledCulledAndSortedWalks) {
  const host::RunResult r = RunLandscapeMachine(iso::Tree{}, [] {
    const gfx_Frustum& frustum = TestFrustum();
    g_LandscapeClipMask = kLandscapePlanesAll;
    {
      // Unculled: every plain leaf with clip flag 1, every sorted leaf with 0, even
      // behind the camera.
      PreparedTree t({QuadLeaf(-1, -60, 1, -50, 0, -1), QuadLeaf(-1, -40, 1, -30, 0, -1),
                      QuadLeaf(-1, -20, 1, -10, 0, -1, true)},
                     1);
      ASSERT_TRUE(t.ok);
      LandscapeItem_Clear();
      LandscapeTree_Draw(t.blob, kCamera, frustum);
      const std::vector<LandscapeItem> items = Items();
      ASSERT_EQ(items.size(), 3u);
      int clipped = 0;
      for (const LandscapeItem& i : items) clipped += i.clipFlag;
      EXPECT_EQ(clipped, 2);
      EXPECT_EQ(items.back().clipFlag, 0) << "the sorted leaf comes after the walk";
    }
    {
      // Culled: the leaf behind is dropped, the one across the near plane is clipped
      // only while the near plane is in the mask; sorted leaves far to near, equal
      // distances by node index.
      PreparedTree t({QuadLeaf(-1, -20, 1, -10, 0, -1), QuadLeaf(-0.1f, 0.5f, 0.1f, 2, 0, -1),
                      QuadLeaf(-1, 9, 1, 11, 0, -1, true), QuadLeaf(-1, 29, 1, 31, 0, -1, true),
                      QuadLeaf(-6, 39, -4, 41, 0, -1, true), QuadLeaf(4, 39, 6, 41, 0, -1, true),
                      QuadLeaf(-1, 19, 1, 21, 0, -1, true)},
                     0);
      ASSERT_TRUE(t.ok);
      // 0x156 lacks 0x001, the near-plane bit from the culling test. The leaf across the near
      // plane therefore gets clip flag 0 under that mask.
      for (u32 mask : {kLandscapePlanesAll, 0x156u}) {
        g_LandscapeClipMask = mask;
        LandscapeItem_Clear();
        LandscapeTree_Draw(t.blob, kCamera, frustum);
        const std::vector<LandscapeItem> items = Items();
        ASSERT_EQ(items.size(), 6u);
        EXPECT_FLOAT_EQ(t.PacketZ(items[0].packet), 1.25f);
        EXPECT_EQ(items[0].clipFlag, mask == kLandscapePlanesAll ? 1 : 0);
        const float order[5] = {40, 40, 30, 20, 10};
        for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(t.PacketZ(items[static_cast<std::size_t>(k + 1)].packet), order[k]);
        // The two leaves at z 40 differ only in x. Their relative order is checked by packet
        // address, standing for node order.
        EXPECT_LT(items[1].packet, items[2].packet) << "the pair at one distance keeps the node order";
      }
      // The mask is restored so the next block culls against every plane again.
      g_LandscapeClipMask = kLandscapePlanesAll;
    }
    {
      // A tree whose last node index is 0 draws nothing.
      PreparedTree t({}, 0);
      ASSERT_TRUE(t.ok);
      LandscapeItem_Clear();
      LandscapeTree_Draw(t.blob, kCamera, frustum);
      EXPECT_EQ(LandscapeItem_Count(), 0);
    }
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(LandscapeTree, ABadMagicLeavesNothingForTheNextTreeAndAFullSortedListLosesNothing) {
  const host::RunResult r = RunLandscapeMachine(iso::Tree{}, [] {
    const gfx_Frustum& frustum = TestFrustum();
    PreparedTree bad({QuadLeaf(-1, 9, 1, 11, 0, -1, true), QuadLeaf(-1, 29, 1, 31, 0, -1, true)}, 0, true);
    PreparedTree good({QuadLeaf(-1, 14, 1, 16, 0, -1, true), QuadLeaf(-1, 49, 1, 51, 0, -1, true)}, 0);
    ASSERT_TRUE(bad.ok && good.ok);
    LandscapeItem_Clear();
    // The bad tree's two sorted leaves are emitted during its walk rather than kept in the sort
    // list. The good tree's leaves therefore follow alone and far to near: 50, then 15.
    LandscapeTree_Draw(bad.blob, kCamera, frustum);
    EXPECT_EQ(LandscapeItem_Count(), 2) << "drawn as the walk meets them";
    LandscapeTree_Draw(good.blob, kCamera, frustum);
    const std::vector<LandscapeItem> items = Items();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_FLOAT_EQ(good.PacketZ(items[2].packet), 50.0f);
    EXPECT_FLOAT_EQ(good.PacketZ(items[3].packet), 15.0f);

    // More sorted leaves than the list holds: the rest are drawn at once.
    const int extra = 5;
    std::vector<landscape::Leaf> many;
    // Five more sorted leaves than the sort list holds, each 0.01 wide and spaced 0.02 apart in x,
    // all at z 60 to 61.
    for (int i = 0; i < LandscapeTree_SortCapacity() + extra; ++i) {
      const float x = -20.0f + 0.02f * static_cast<float>(i);
      many.push_back(QuadLeaf(x, 60, x + 0.01f, 61, 0, -1, true));
    }
    PreparedTree full(many, 0);
    ASSERT_TRUE(full.ok);
    LandscapeItem_Clear();
    LandscapeTree_Draw(full.blob, kCamera, frustum);
    // Every leaf is still emitted, and Overflowed reports the five that did not fit in the list.
    EXPECT_EQ(LandscapeItem_Count(), LandscapeTree_SortCapacity() + extra);
    EXPECT_EQ(LandscapeTree_Overflowed(), extra);
    // The plane block at the scratchpad's end is intact: the test still works.
    Vec4 corners[8];
    const float mn[3] = {-1, -1, 40}, mx[3] = {1, 1, 50};
    BoxCorners(mn, mx, corners);
    EXPECT_EQ(LandscapeTree_TestBox(corners, kLandscapePlanesAll), 0);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(LandscapeTree, DamagedTreesAreRefusedBeforeAnythingIsWritten) {
  const host::RunResult r = RunLandscapeMachine(iso::Tree{}, [] {
    landscape::Landscape l;
    l.trees[0] = {QuadLeaf(-1, 9, 1, 11, 0, 0), QuadLeaf(-1, 29, 1, 31, 0, 1)};
    l.textures = {SolidTexture("a", 0, 0xff0000ff), SolidTexture("b", 1, 0xff00ff00)};
    const landscape::Files files = landscape::Write(l);
    const auto word = [&files](std::size_t at) {
      u32 v;
      std::memcpy(&v, files.blob.data() + at, 4);
      return v;
    };
    const u32 nodes = word(4);
    // Node 2 is the leaf. Word 2 of its 16 bytes is its packet offset and word 3 its texture list
    // offset.
    const u32 leafPacket = word(nodes + 2 * 16 + 8), leafList = word(nodes + 2 * 16 + 12);
    const u32 size = static_cast<u32>(files.blob.size());
    struct Case {
      const char* what;
      std::size_t at;
      u32 value;
    };
    const Case cases[] = {
        {"a node of kind 7", nodes + 16, 7},
        {"a child past the last node", nodes + 16 + 8, 9},
        {"a child that is the root again", nodes + 16 + 8, 1 | 2u << 16},
        {"a packet past the blob", nodes + 2 * 16 + 8, size},
        {"a packet off its quadword", nodes + 2 * 16 + 8, leafPacket + 4},
        {"a texture list past the blob", nodes + 2 * 16 + 12, size + 3},
        {"a texture list naming a third texture", leafList, 3},
        {"the node array past the blob", 4, size - 16},
        {"a corner array past the blob", 16 + 4 * 5, size},
        {"a last node index past 65535", 8, 70000},
    };
    // Each case is a fresh copy of the good blob with one change. The texture list holds one byte
    // per texture, so that case writes a byte, and 3 goes past the two textures the check is told
    // of.
    for (const Case& c : cases) {
      std::vector<u8> bytes = files.blob;
      if (std::string(c.what).find("texture list naming") != std::string::npos)
        bytes[c.at] = static_cast<u8>(c.value);
      else
        std::memcpy(bytes.data() + c.at, &c.value, 4);
      u8* blob = static_cast<u8*>(Mem_AllocAligned(static_cast<int>(bytes.size()), 16));
      std::memcpy(blob, bytes.data(), bytes.size());
      // Besides refusing with 0, the check must leave every byte as it was. The copy is compared
      // against the damaged bytes to prove it wrote nothing.
      EXPECT_EQ(LandscapeTree_Check(blob, static_cast<int>(bytes.size()), 0, 2), 0) << c.what;
      EXPECT_EQ(std::memcmp(blob, bytes.data(), bytes.size()), 0) << c.what << ": the check wrote";
      Mem_Free(blob);
    }
    std::vector<u8> sound = files.blob;
    // The unchanged blob passes with 1, so each refusal above comes from its one change alone.
    EXPECT_EQ(LandscapeTree_Check(sound.data(), static_cast<int>(sound.size()), 0, 2), 1);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

}  // namespace
