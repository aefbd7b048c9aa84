#include "render/texture/TextureRegisters.h"

#include "core/memory/mem_Heap.h"
#include "render/queue/gfx_HwCodes.h"

namespace {

constexpr u64 kTex1Filter = 0x160;  // MMAG linear, MMIN linear-mipmap-linear
constexpr u32 kRegTex1 = 0x14;
constexpr u32 kRegTex0 = 0x06;
constexpr u32 kRegMiptbp1 = 0x34;
constexpr u32 kRegMiptbp2 = 0x36;
constexpr u64 kPsmCt32 = 0;

u64* s_pTables = nullptr;
float s_LastFov = 0.0f;
u64* s_Monitors[kMonitorListSize];
int s_MonitorCount = 0;

u64 Tex1(int table, int k) {
  return (static_cast<u64>(static_cast<u32>(k)) & 0xfff) << 32 | kTex1Filter | static_cast<u64>(table) << 2;
}

}  // namespace

int TextureManager_BuildTex1Packets() {
  if (!s_pTables) {
    s_pTables = static_cast<u64*>(Mem_AllocAligned(kTex1Tables * kTex1Entries * 32, 16));
    if (!s_pTables) return 0;
  }
  for (int t = 0; t < kTex1Tables; ++t) {
    for (int e = 0; e < kTex1Entries; ++e) {
      u64* q = TextureManager_Tex1Entry(t, e);
      q[0] = gfx::GifTag(1, true, false, 0, 1);
      q[1] = gfx::kGifRegsAd;
      q[2] = Tex1(t, e);
      q[3] = kRegTex1;
    }
  }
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
  const int d = static_cast<int>((fov - 0.4636476f) * 96.0f);
  for (int t = 1; t < kTex1Tables; ++t) {
    for (int e = 0; e < kTex1Entries; ++e) {
      int k = static_cast<int>(static_cast<float>(d) - static_cast<float>(e) * 1.0f);
      k = k < -300 ? -300 : k > -25 ? -25 : k;
      TextureManager_Tex1Entry(t, e)[2] = Tex1(t, k);
    }
  }
}

void TextureManager_UpdateMonitorTextures(s32 frameBlock) {
  const u64 block = static_cast<u64>(frameBlock) & 0x3fff;
  // TEX0: TBP0 frameBlock, TBW 8, PSMCT32, TW 9, TH 8 (a 512 x 256 frame buffer).
  const u64 tex0 = block | u64{8} << 14 | kPsmCt32 << 20 | u64{9} << 26 | u64{8} << 30;
  // Every mip level at the same buffer, width 8.
  const u64 mip = block | u64{8} << 14 | block << 20 | u64{8} << 34 | block << 40 | u64{8} << 54;
  for (int i = 0; i < s_MonitorCount; ++i) {
    u64* q = s_Monitors[i];
    q[0] = tex0;
    q[1] = kRegTex0;
    q[2] = mip;
    q[3] = kRegMiptbp1;
    q[4] = mip;
    q[5] = kRegMiptbp2;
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
