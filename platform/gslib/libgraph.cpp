#include "platform/gslib/libgraph.h"

#include "platform/devices/DeviceFault.h"
#include "platform/dma/Dmac.h"
#include "platform/gif/Gif.h"
#include "platform/gs/Gs.h"
#include "platform/gslib/GsLibHost.h"
#include "platform/hwreg/HwRegisters.h"
#include "platform/machine/EeGameCode.h"
#include "platform/machine/Machine.h"
#include "platform/mem/ConsoleMemory.h"
#include "platform/vif/Vif.h"
#include "platform/vu/Vu.h"

namespace {

// GS register addresses (A+D).
enum : u64 {
  kPrim = 0x00, kRgbaq = 0x01, kXyz2 = 0x05, kXyoffset1 = 0x18, kPrmodecont = 0x1a, kScissor1 = 0x40,
  kDthe = 0x45, kColclamp = 0x46, kTest1 = 0x47, kFrame1 = 0x4c, kZbuf1 = 0x4e,
};

struct LibState {
  int inter = 1;
  int ffmode = 1;
};
LibState g_lib;

int BytesPerPixel(int psm) { return (psm & 0xf) == 2 || (psm & 0xf) == 0xa ? 2 : 4; }

// Pages (8 KB) a w x h buffer of psm takes.
u32 Pages(int psm, int w, int h) {
  const int pageHeight = BytesPerPixel(psm) == 2 ? 64 : 32;
  return static_cast<u32>(((w + 63) / 64) * ((h + pageHeight - 1) / pageHeight));
}

u64 Xyoffset(int centerx, int centery, int w, int h, int halfoff) {
  const u64 ofx = static_cast<u64>((centerx - w / 2) << 4);
  const u64 ofy = static_cast<u64>(((centery - h / 2) << 4) + (halfoff ? 8 : 0));
  return ofx | ofy << 32;
}

u64 Test1(int ztest) { return 1u << 16 | static_cast<u64>(ztest == SCE_GS_ZNOUSE ? SCE_GS_ZALWAYS : ztest) << 17; }

void FillDrawEnv(sceGsDrawEnv1* d, int psm, int w, int h, int ztest, int zpsm, u32 fbp, u32 zbp) {
  d->frame1 = {fbp | static_cast<u64>(w / 64) << 16 | static_cast<u64>(psm) << 24, kFrame1};
  d->zbuf1 = {zbp | static_cast<u64>(zpsm & 0xf) << 24 | static_cast<u64>(ztest == SCE_GS_ZNOUSE) << 32, kZbuf1};
  d->xyoffset1 = {Xyoffset(2048, 2048, w, h, 0), kXyoffset1};
  d->scissor1 = {static_cast<u64>(w - 1) << 16 | static_cast<u64>(h - 1) << 48, kScissor1};
  d->prmodecont = {1, kPrmodecont};
  d->colclamp = {1, kColclamp};
  d->dthe = {static_cast<u64>(BytesPerPixel(psm) == 2), kDthe};
  d->test1 = {Test1(ztest), kTest1};
}

void FillClear(sceGsClear* c, const sceGsDrawEnv1& d, int w, int h) {
  const u64 ofx = d.xyoffset1.data & 0xffff, ofy = (d.xyoffset1.data >> 32) & 0xffff;
  c->testa = {1u << 16 | 1u << 17, kTest1};  // depth test on, ALWAYS
  c->prim = {6, kPrim};                      // sprite
  c->rgbaq = {u64{0x3f800000} << 32, kRgbaq};
  c->xyz2a = {ofx | ofy << 16, kXyz2};
  c->xyz2b = {(ofx + (static_cast<u64>(w) << 4)) | (ofy + (static_cast<u64>(h) << 4)) << 16, kXyz2};
  c->testb = {d.test1.data, kTest1};
}

u64 AdTag(u32 nloop) { return nloop | 1u << 15 | u64{1} << 60; }

bool PathsIdle() { return !host::dma::ChannelBusy(1) && !host::dma::ChannelBusy(2) && host::gif::Idle(); }

}  // namespace

namespace host::gslib {

void Reset() {
  g_lib = LibState{};
  ResetDevCons();
}

void SendPath3(const void* packet, u32 qwords) {
  const host::ee_addr address = host::EeAddress(packet);
  if (address != 0 && host::EePointer(address, qwords * 16) != nullptr) {
    while (host::dma::ChannelBusy(2)) host_SpinWait();
    HwWrite32(D2_QWC, qwords);
    HwWrite32(D2_MADR, address);
    HwWrite32(D2_CHCR, 0x101);
  } else {
    // host: a packet of the library's own (outside console memory) goes straight into
    // PATH3, as the library's DMA transfer would deliver it.
    host::CatchDeviceFault([&] { host::gif::Feed(host::gif::kPath3, static_cast<const u64*>(packet), qwords); });
  }
}

}  // namespace host::gslib

// Each call is host code from its entry (platform/machine/EeGameCode.h).
int sceGsResetGraph(int mode, int inter, int omode, int ffmode) {
  host::HostCodeScope hostCode;
  (void)omode;  // NTSC is the only video mode the host shows
  if (mode == 0) {
    host::gs::WritePrivileged(GS_CSR, 1u << 9);
    host::gs::WritePrivileged(GS_IMR, 0xff00);
    HwWrite32(GIF_CTRL, 1);
    HwWrite32(VIF1_FBRST, 1);
  }
  g_lib.inter = inter & 1;
  g_lib.ffmode = ffmode & 1;
  host::gs::WritePrivileged(GS_PMODE, 0);
  host::gs::WritePrivileged(GS_SMODE2, static_cast<u64>(g_lib.inter) | static_cast<u64>(g_lib.ffmode) << 1);
  return 0;
}

void sceGsResetPath() {
  host::HostCodeScope hostCode;
  HwWrite32(VIF1_FBRST, 1);
  // host: a VIF1 reset clears CYCLE, and with CL 0 (WL 0 counting as 256) every UNPACK is
  // all filling writes: it takes none of its data, which VIF1 then decodes as codes.
  // The path is left ready for plain unpacks (STCYCL WL 4 / CL 4), as a program's
  // first transfers after the reset (an UNPACK behind only a microcode upload) need.
  static constexpr u32 kSetUp[4] = {0x01000404, 0, 0, 0};  // STCYCL 4/4, NOPs
  host::vif::Vif1().Push(kSetUp, 4, 0);
  WriteVuFbrst(0x200);
  HwWrite32(GIF_CTRL, 1);
}

int sceGsSetDefDrawEnv(sceGsDrawEnv1* draw, int psm, int w, int h, int ztest, int zpsm) {
  host::HostCodeScope hostCode;
  FillDrawEnv(draw, psm, w, h, ztest, zpsm, 0, Pages(psm, w, h));
  return 8;
}

void sceGsSetDefDispEnv(sceGsDispEnv* disp, int psm, int w, int h, int dx, int dy) {
  host::HostCodeScope hostCode;
  // host: 2560 video clocks per line; the buffer's h lines are shown in each field.
  const u64 magh = static_cast<u64>(2560 / w - 1);
  disp->pmode = 0x1 | 0x1 << 2 | 0x1 << 5 | 0xff << 8;  // circuit 1, ALP 0xff
  disp->smode2 = static_cast<u64>(g_lib.inter) | static_cast<u64>(g_lib.ffmode) << 1;
  disp->dispfb = static_cast<u64>(w / 64) << 9 | static_cast<u64>(psm) << 15;
  disp->display = static_cast<u64>(636 + dx) | static_cast<u64>(25 + dy) << 12 | magh << 23 |
                  static_cast<u64>(w * (magh + 1) - 1) << 32 | static_cast<u64>(h - 1) << 44;
  disp->bgcolor = 0;
}

void sceGsSetDefDBuff(sceGsDBuff* db, int psm, int w, int h, int ztest, int zpsm, int clear) {
  host::HostCodeScope hostCode;
  const u32 pages = Pages(psm, w, h);
  for (int i = 0; i < 2; ++i) {
    sceGsSetDefDispEnv(&db->disp[i], psm, w, h, 0, 0);
    db->disp[i].dispfb |= i * pages;
  }
  const u32 nloop = clear ? 14 : 8;
  db->giftag0 = {AdTag(nloop), 0xe};
  db->giftag1 = {AdTag(nloop), 0xe};
  FillDrawEnv(&db->draw0, psm, w, h, ztest, zpsm, pages, 2 * pages);  // packet 0 draws into buffer 1
  FillDrawEnv(&db->draw1, psm, w, h, ztest, zpsm, 0, 2 * pages);
  FillClear(&db->clear0, db->draw0, w, h);
  FillClear(&db->clear1, db->draw1, w, h);
}

void sceGsPutDispEnv(const sceGsDispEnv* disp) {
  host::HostCodeScope hostCode;
  host::gs::WritePrivileged(GS_PMODE, disp->pmode);
  host::gs::WritePrivileged(GS_SMODE2, disp->smode2);
  host::gs::WritePrivileged(GS_DISPFB1, disp->dispfb);
  host::gs::WritePrivileged(GS_DISPLAY1, disp->display);
  host::gs::WritePrivileged(GS_BGCOLOR, disp->bgcolor);
}

int sceGsPutDrawEnv(const sceGifTag* packet) {
  host::HostCodeScope hostCode;
  host::gslib::SendPath3(packet, static_cast<u32>(packet->tag & 0x7fff) + 1);
  return 0;
}

void sceGsSetHalfOffset(sceGsDrawEnv1* draw, int centerx, int centery, int halfoff) {
  host::HostCodeScope hostCode;
  const int w = static_cast<int>((draw->scissor1.data >> 16) & 0x7ff) + 1;
  const int h = static_cast<int>((draw->scissor1.data >> 48) & 0x7ff) + 1;
  draw->xyoffset1.data = Xyoffset(centerx, centery, w, h, halfoff);
}

int sceGsSwapDBuff(sceGsDBuff* db, int id) {
  host::HostCodeScope hostCode;
  sceGsPutDispEnv(&db->disp[id & 1]);
  sceGsPutDrawEnv((id & 1) ? &db->giftag1 : &db->giftag0);
  return 0;
}

int sceGsSyncPath(int mode, u16 timeout) {
  host::HostCodeScope hostCode;
  if (mode != 0) return PathsIdle() ? 0 : 1;
  for (u32 turns = 0; !PathsIdle(); ++turns) {
    if (timeout > 0 && turns >= timeout) return -1;
    host_SpinWait();
  }
  return 0;
}

int sceGsSyncV(int mode) {
  host::HostCodeScope hostCode;
  if (mode == 0) {
    const u64 field = host::FieldCount();
    while (host::FieldCount() == field) host_SpinWait();
  }
  return static_cast<int>((host::gs::ReadPrivileged(GS_CSR) >> 13) & 1);
}
