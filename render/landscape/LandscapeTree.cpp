#include "render/landscape/LandscapeTree.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/memory/mem_Heap.h"
#include "platform/mem/ConsoleMemory.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/texture/TextureManager.h"

u32 g_LandscapeClipMask = kLandscapePlanesAll;

namespace {

// The visitors a prepared node's two slots name.
enum Visitor : u32 {
  kVisitNothing = 0,
  kVisitInnerNoTest,  // no test: the children's culling visitors with the empty set
  kVisitInnerCull,
  kVisitInnerPlain,
  kVisitLeafNoCull,  // pushed with clip flag 1
  kVisitLeafCull,
  kVisitLeafPlain,
  kVisitSortedCull,
  kVisitSortedPlain,
};

struct Node {
  u32 cull;
  u32 plain;
  u32 a;  // inner: children 0 and 1; leaf: the packet
  u32 b;  // inner: children 2 and 3; leaf: the texture list
};
static_assert(sizeof(Node) == 16);

struct Tree {
  u32 magic;
  u32 nodes;
  u32 last;
  u32 unused;
  u32 corners[8];
};
static_assert(sizeof(Tree) == kLandscapeTreeHeaderBytes);

// The scratchpad: the sorted-leaf list from its start, the plane block (the ten plane
// records of a frustum) at its end. The list stops short of the plane block.
struct SortEntry {
  float key;
  u16 node;
  u16 clipFlag;
};
static_assert(sizeof(SortEntry) == 8);
constexpr u32 kScratchpadBytes = 16384;
constexpr u32 kPlaneBlockOffset = kScratchpadBytes - sizeof(gfx_Frustum);
constexpr int kSortCapacity = static_cast<int>(kPlaneBlockOffset / sizeof(SortEntry));

LandscapeItem* s_Items = nullptr;
int s_ItemCount = 0;
int s_ItemCapacity = 0;
int s_SortCount = 0;
int s_Overflowed = 0;
LandscapeNoiseMapSource s_NoiseMapSource = nullptr;

// The walk in progress.
struct Walk {
  const Node* nodes;
  const Vec4* corners[8];
  u32 last;
  bool sorting;
};

template <typename T>
T* At(u32 address) {
  return reinterpret_cast<T*>(static_cast<std::uintptr_t>(address));
}

SortEntry* SortList() { return At<SortEntry>(host::kScratchpadBase); }
const gfx_FrustumPlane* PlaneBlock() { return At<const gfx_FrustumPlane>(host::kScratchpadBase + kPlaneBlockOffset); }

u16 Child(const Node& n, int k) {
  const u32 w = k < 2 ? n.a : n.b;
  return static_cast<u16>((k & 1) ? w >> 16 : w & 0xffff);
}

float Dot(const Vec4& p, const Vec4& q) { return ((p.x * q.x + p.y * q.y) + p.z * q.z) + p.w * q.w; }

int Test(const Walk& w, u32 i, u32 set) {
  Vec4 corners[8];
  for (int j = 0; j < 8; ++j) corners[j] = w.corners[j][i];
  return LandscapeTree_TestBox(corners, set);
}

void AddSorted(const Walk& w, u32 i, int clipFlag, const float* camera) {
  const Node& n = w.nodes[i];
  if (!w.sorting) {
    // A tree without its magic keeps no sorted list: its sorted leaves are drawn in the
    // order the walk meets them.
    LandscapeItem_Push(At<const u8>(n.b), At<const void>(n.a), clipFlag);
    return;
  }
  // mend: the sorted list grew through the scratchpad without a bound, over the plane
  // block the walk was still testing against and whatever else lay there; a leaf that
  // finds it full is drawn at once, unsorted, so nothing is lost.
  if (s_SortCount >= kSortCapacity) {
    ++s_Overflowed;
    LandscapeItem_Push(At<const u8>(n.b), At<const void>(n.a), clipFlag);
    return;
  }
  const Vec4& c0 = w.corners[0][i];
  const Vec4& c6 = w.corners[6][i];
  const float dx = (c0.x + c6.x) * 0.5f - camera[0];
  const float dy = (c0.y + c6.y) * 0.5f - camera[1];
  const float dz = (c0.z + c6.z) * 0.5f - camera[2];
  SortEntry& e = SortList()[s_SortCount++];
  e.key = (dx * dx + dy * dy) + dz * dz;
  e.node = static_cast<u16>(i);
  e.clipFlag = static_cast<u16>(clipFlag);
}

void Visit(const Walk& w, u32 i, bool culling, u32 set, const float* camera, int depth) {
  if (i > w.last || depth > kMaxTreeDepth) return;
  const Node& n = w.nodes[i];
  switch (culling ? n.cull : n.plain) {
    case kVisitInnerNoTest:
      for (int k = 0; k < 4; ++k) Visit(w, Child(n, k), true, 0, camera, depth + 1);
      return;
    case kVisitInnerCull: {
      const int r = Test(w, i, set);
      if (r < 0) return;
      for (int k = 0; k < 4; ++k) Visit(w, Child(n, k), r != 0, static_cast<u32>(r), camera, depth + 1);
      return;
    }
    case kVisitInnerPlain:
      for (int k = 0; k < 4; ++k) Visit(w, Child(n, k), false, 0, camera, depth + 1);
      return;
    case kVisitLeafNoCull:
      LandscapeItem_Push(At<const u8>(n.b), At<const void>(n.a), 1);
      return;
    case kVisitLeafCull: {
      const int r = Test(w, i, set);
      if (r >= 0) LandscapeItem_Push(At<const u8>(n.b), At<const void>(n.a), (static_cast<u32>(r) & g_LandscapeClipMask) != 0);
      return;
    }
    case kVisitLeafPlain:
      LandscapeItem_Push(At<const u8>(n.b), At<const void>(n.a), 0);
      return;
    case kVisitSortedCull: {
      const int r = Test(w, i, set);
      if (r >= 0) AddSorted(w, i, (static_cast<u32>(r) & g_LandscapeClipMask) != 0, camera);
      return;
    }
    case kVisitSortedPlain:
      AddSorted(w, i, 0, camera);
      return;
    default:
      return;
  }
}

bool InBlob(long long offset, long long bytes, int blobBytes, long long align) {
  return offset >= 0 && bytes >= 0 && offset % align == 0 && offset + bytes <= blobBytes;
}

u32 Word(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

// ---- Frame items ------------------------------------------------------------------

void LandscapeItem_Push(const u8* textures, const void* packet, int clipFlag) {
  if (s_ItemCount == s_ItemCapacity) {
    const int capacity = s_ItemCapacity ? 2 * s_ItemCapacity : 256;
    auto* grown = static_cast<LandscapeItem*>(Mem_Alloc(static_cast<int>(sizeof(LandscapeItem)) * capacity));
    if (s_ItemCount) std::memcpy(grown, s_Items, sizeof(LandscapeItem) * static_cast<std::size_t>(s_ItemCount));
    Mem_Free(s_Items);
    s_Items = grown;
    s_ItemCapacity = capacity;
  }
  s_Items[s_ItemCount++] = LandscapeItem{textures, packet, clipFlag};
}

void LandscapeItem_Clear() { s_ItemCount = 0; }
int LandscapeItem_Count() { return s_ItemCount; }
const LandscapeItem* LandscapeItem_Items() { return s_Items; }

void LandscapeItem_Free() {
  Mem_Free(s_Items);
  s_Items = nullptr;
  s_ItemCount = s_ItemCapacity = 0;
}

// ---- Culling ------------------------------------------------------------------------

int LandscapeTree_TestBox(const Vec4 corners[8], u32 planeSet) {
  // Plane bit, rejection record, containment record, in the order the test takes them.
  static constexpr struct {
    u32 bit;
    int reject, contain;
  } kPlanes[6] = {{0x100, 8, 9}, {0x040, 6, 7}, {0x010, 4, 5}, {0x004, 2, 3}, {0x002, 1, 1}, {0x001, 0, 0}};
  const gfx_FrustumPlane* records = PlaneBlock();
  u32 set = planeSet;
  for (const auto& p : kPlanes) {
    if (!(set & p.bit)) continue;
    const gfx_FrustumPlane& r = records[p.reject];
    if (Dot(r.plane, corners[r.firstCorner & 7]) > 0.0f) return -1;
    const gfx_FrustumPlane& c = records[p.contain];
    if (Dot(c.plane, corners[c.secondCorner & 7]) <= 0.0f) set &= ~p.bit;
  }
  return static_cast<int>(set);
}

void LandscapeTree_LoadPlanes(const gfx_Frustum& planes) {
  // Copied by the processor: 320 bytes, six times a frame, where a DMA transfer would
  // first write the whole data cache back and then be waited for.
  std::memcpy(At<void>(host::kScratchpadBase + kPlaneBlockOffset), &planes, sizeof(gfx_Frustum));
}

int LandscapeTree_SortCapacity() { return kSortCapacity; }
int LandscapeTree_Overflowed() { return s_Overflowed; }

// ---- Preparation ----------------------------------------------------------------------

int LandscapeTree_Check(const u8* blob, int blobBytes, int treeOffset, int textureCount) {
  const auto refuse = [treeOffset](const char* what, long long value) {
    std::fprintf(stderr, "Landscape: the tree at %d is damaged: %s (%lld)\n", treeOffset, what, value);
    return 0;
  };
  if (!InBlob(treeOffset, kLandscapeTreeHeaderBytes, blobBytes, 16)) return refuse("its header lies outside the blob", treeOffset);
  const u8* header = blob + treeOffset;
  const long long last = Word(header + 8);
  if (last > 0xffff) return refuse("its last node index passes 65535", last);
  const long long count = last + 1;
  const long long nodeOffset = Word(header + 4);
  if (!InBlob(nodeOffset, count * 16, blobBytes, 16)) return refuse("its nodes lie outside the blob", nodeOffset);
  if (last > 0) {
    for (int j = 0; j < 8; ++j) {
      const long long corners = Word(header + 16 + 4 * j);
      if (!InBlob(corners, count * 16, blobBytes, 16)) return refuse("a corner array lies outside the blob", corners);
    }
  }
  const u8* nodes = blob + nodeOffset;
  for (long long i = 0; i < count; ++i) {
    const u8* n = nodes + 16 * i;
    const u32 kind = Word(n);
    if (kind > 3) return refuse("a node's kind is not 0-3", kind);
    if (kind == 1) {
      for (int k = 0; k < 4; ++k) {
        u16 child;
        std::memcpy(&child, n + 8 + 2 * k, 2);
        if (child > last) return refuse("a child index passes the last node", child);
      }
    } else if (kind >= 2) {
      const long long packet = Word(n + 8), list = Word(n + 12);
      if (!InBlob(packet, 16, blobBytes, 16)) return refuse("a leaf's packet lies outside the blob", packet);
      if (!InBlob(list, 1, blobBytes, 1)) return refuse("a leaf's texture list lies outside the blob", list);
      const u8* p = blob + list;
      const u8* end = blob + blobBytes;
      while (p < end && *p != 0) {
        if (*p > textureCount) return refuse("a texture list names a texture past the table", *p);
        ++p;
      }
      if (p == end) return refuse("a texture list runs to the blob's end", list);
    }
  }
  if (last == 0) return 1;
  // The walk from the root meets every node at most once (empty nodes may be shared)
  // and goes no deeper than kMaxTreeDepth.
  std::vector<u8> met(static_cast<std::size_t>(count), 0);
  std::vector<std::pair<u32, int>> stack{{1u, 0}};
  while (!stack.empty()) {
    const auto [i, depth] = stack.back();
    stack.pop_back();
    const u8* n = nodes + 16 * i;
    const u32 kind = Word(n);
    if (kind == 0) continue;
    if (met[i]) return refuse("its walk meets a node twice", i);
    met[i] = 1;
    if (depth > kMaxTreeDepth) return refuse("its walk goes too deep", depth);
    if (kind != 1) continue;
    for (int k = 0; k < 4; ++k) {
      u16 child;
      std::memcpy(&child, n + 8 + 2 * k, 2);
      stack.push_back({child, depth + 1});
    }
  }
  return 1;
}

int LandscapeTree_Init(u8* treeBytes, u8* blob, int blobBytes, tm_ModelRecord* textures, int fixFlag, int noCull) {
  Tree* tree = reinterpret_cast<Tree*>(treeBytes);
  tree->magic = tree->magic == kLandscapeTreeMagic ? 1 : 0;
  const u32 base = host::EeAddress(blob);
  if (tree->last > 0) {
    for (u32& c : tree->corners) c += base;
  }
  const u32 nodeOffset = tree->nodes;
  tree->nodes += base;
  Node* nodes = reinterpret_cast<Node*>(blob + nodeOffset);
  int ok = 1;
  for (u32 i = 0; i <= tree->last; ++i) {
    Node& n = nodes[i];
    switch (n.cull) {
      case 1:
        n.cull = noCull ? kVisitInnerNoTest : kVisitInnerCull;
        n.plain = kVisitInnerPlain;
        break;
      case 2:
      case 3: {
        const bool sorted = n.cull == 3;
        n.cull = sorted ? kVisitSortedCull : noCull ? kVisitLeafNoCull : kVisitLeafCull;
        n.plain = sorted ? kVisitSortedPlain : kVisitLeafPlain;
        const u32 packetOffset = n.a;
        n.a += base;
        n.b += base;
        // mend: a packet that failed to bind was run through the chain check, whose
        // answer was dropped, and drawn all the same with its placeholders unreplaced;
        // such a packet now makes the whole landscape a damaged file.
        if (ok && !Track_ParseDmaList(blob + packetOffset, textures, fixFlag, 0, 0, 255, 0,
                                      blobBytes - static_cast<int>(packetOffset))) {
          std::fprintf(stderr, "Landscape: the packet of node %u does not bind\n", i);
          ok = 0;
        }
        break;
      }
      default:
        n.cull = n.plain = kVisitNothing;
        break;
    }
  }
  return ok;
}

// ---- Traversal --------------------------------------------------------------------------

void LandscapeTree_Draw(u8* treeBytes, const float* cameraPosition, const gfx_Frustum& planes) {
  const Tree* tree = reinterpret_cast<const Tree*>(treeBytes);
  if (tree->last == 0) return;
  LandscapeTree_LoadPlanes(planes);
  Walk w{};
  w.nodes = At<const Node>(tree->nodes);
  for (int j = 0; j < 8; ++j) w.corners[j] = At<const Vec4>(tree->corners[j]);
  w.last = tree->last;
  // mend: a tree whose magic did not match walked its sorted leaves into a list that it
  // neither reset nor drained, leaving entries for the next tree to emit; such a tree
  // now draws its sorted leaves as the walk meets them.
  w.sorting = tree->magic == 1;
  if (!w.sorting) {
    Visit(w, 1, true, kLandscapePlanesAll, cameraPosition, 0);
    return;
  }
  s_SortCount = 0;
  s_Overflowed = 0;
  Visit(w, 1, true, kLandscapePlanesAll, cameraPosition, 0);
  // Far to near; equal distances by node index, so the order never depends on the sort.
  SortEntry* list = SortList();
  std::sort(list, list + s_SortCount, [](const SortEntry& a, const SortEntry& b) {
    if (a.key != b.key) return a.key > b.key;
    return a.node < b.node;
  });
  for (int k = 0; k < s_SortCount; ++k) {
    const Node& n = w.nodes[list[k].node];
    LandscapeItem_Push(At<const u8>(n.b), At<const void>(n.a), list[k].clipFlag);
  }
  s_SortCount = 0;
}

void LandscapeTree_SetNoiseMapSource(LandscapeNoiseMapSource source) { s_NoiseMapSource = source; }

const u8* LandscapeTree_NoiseMap() { return s_NoiseMapSource ? s_NoiseMapSource() : nullptr; }

void LandscapeTree_ForgetMachine() {
  s_NoiseMapSource = nullptr;
  s_Items = nullptr;
  s_ItemCount = s_ItemCapacity = 0;
  s_SortCount = 0;
  s_Overflowed = 0;
  g_LandscapeClipMask = kLandscapePlanesAll;
}
