/*
 * Builds and keeps two sets of GS register data that the frame end rewrites. The first is one heap
 * block of seven TEX1 tables, each of 265 ready two-quadword GIF packets, whose K fields are
 * recomputed only when the field of view changes. The second is a fixed-size list of pointers to
 * TEX0/MIPTBP1/MIPTBP2 triples, which are pointed at the current frame buffer. The tables must be
 * built before Tex1Entry or UpdateLodK do anything.
 */
#include "render/texture/TextureRegisters.h"

#include "core/memory/mem_Heap.h"
#include "render/queue/gfx_HwCodes.h"

namespace {

u64* s_pTables = nullptr;
float s_LastFov = 0.0f;
u64* s_Monitors[kMonitorListSize];
int s_MonitorCount = 0;

// MXL = the table, bilinear magnification, trilinear minification, K in 7.4.
u64 Tex1(int table, int k) {
  return gfx::GsTex1({.mxl = static_cast<u32>(table), .mmag = gfx::kGsMagLinear, .mmin = gfx::kGsMinLinearMipLinear,
                      .k16 = k});
}

}  // namespace

int TextureManager_BuildTex1Packets() {
  if (!s_pTables) {
    // Each entry takes 32 bytes (four u64). A rebuild reuses the block already allocated.
    s_pTables = static_cast<u64*>(Mem_AllocAligned(kTex1Tables * kTex1Entries * 32, 16));
    if (!s_pTables) return 0;
  }
  for (int t = 0; t < kTex1Tables; ++t) {
    for (int e = 0; e < kTex1Entries; ++e) {
      u64* q = TextureManager_Tex1Entry(t, e);
      q[0] = gfx::GifTag(1, true, false, 0, 1);
      q[1] = gfx::kGifRegsAd;
      q[2] = Tex1(t, e);
      q[3] = gfx::kGsTex1_1;
    }
  }
  // The rebuild sets every K back to its entry index, so clearing the last fov makes the next
  // UpdateLodK (with any fov but 0.0) rewrite tables 1-6.
  s_LastFov = 0.0f;
  return 1;
}

u64* TextureManager_Tex1Entry(int table, int entry) {
  if (!s_pTables || table < 0 || table >= kTex1Tables || entry < 0 || entry >= kTex1Entries) return nullptr;
  return s_pTables + (table * kTex1Entries + entry) * 4;
}

void TextureManager_UpdateLodK(float fov) {
  if (fov == s_LastFov || !s_pTables) return;
  s_LastFov = fov;
  // Example: fov 1.0 gives (0.5363524 x 96) = 51.49, so d = 51. Entry 0 gets 51, clamped to -25;
  // entry 100 gets -49; entry 264 gets -213.
  const int d = static_cast<int>((fov - 0.4636476f) * 96.0f);
  // Starting at 1 leaves table 0 with K equal to the entry index.
  for (int t = 1; t < kTex1Tables; ++t) {
    for (int e = 0; e < kTex1Entries; ++e) {
      int k = static_cast<int>(static_cast<float>(d) - static_cast<float>(e) * 1.0f);
      k = k < -300 ? -300 : k > -25 ? -25 : k;
      // Only the third u64 (the TEX1 value) changes. The GIF tag and register address stay as
      // built.
      TextureManager_Tex1Entry(t, e)[2] = Tex1(t, k);
    }
  }
}

void TextureManager_UpdateMonitorTextures(s32 frameBlock) {
  const u32 block = static_cast<u32>(frameBlock);
  // The 512 x 256 frame buffer in 32-bit colour.
  const u64 tex0 = gfx::GsTex0({.tbp0 = block, .tbw = 8, .psm = gfx::kGsPsmCt32, .tw = 9, .th = 8});
  // Every mip level at the same buffer, width 8.
  const u64 mip = gfx::GsMiptbp({.tbp1 = block, .tbw1 = 8, .tbp2 = block, .tbw2 = 8, .tbp3 = block, .tbw3 = 8});
  // Each triple is three A+D quadwords: six u64 of value and register address.
  for (int i = 0; i < s_MonitorCount; ++i) {
    u64* q = s_Monitors[i];
    q[0] = tex0;
    q[1] = gfx::kGsTex0_1;
    q[2] = mip;
    q[3] = gfx::kGsMiptbp1_1;
    q[4] = mip;
    q[5] = gfx::kGsMiptbp2_1;
  }
}

int TextureManager_AddMonitorTexture(u64* triple) {
  // The list holds at most 702 triples; a further one is not listed rather than
  // written past the list.
  if (s_MonitorCount >= kMonitorListSize) return 0;
  s_Monitors[s_MonitorCount++] = triple;
  return 1;
}

void TextureManager_ClearMonitorList() { s_MonitorCount = 0; }

int TextureManager_MonitorCount() { return s_MonitorCount; }

void TextureManager_ForgetRegisters() {
  s_pTables = nullptr;
  s_LastFov = 0.0f;
  s_MonitorCount = 0;
}
