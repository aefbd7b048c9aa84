// Whole pictures, compared exactly with committed PNGs: a hand-made chain that draws
// through PATH2 (PACKED, REGLIST, the ADC bit) and through a VU1 microprogram's XGKICK
// (PATH1), and the fatal error screen's text.
//
// Set VANTRA_UPDATE_GOLDEN=1 to write the pictures instead of comparing them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/system/FatalErrorScreen.h"
#include "platform/display/Display.h"
#include "platform/gslib/libgraph.h"
#include "platform/host/Host.h"
#include "platform/hwreg/HwRegisters.h"
#include "platform/image/Png.h"
#include "platform/machine/Machine.h"
#include "platform/mem/ConsoleMemory.h"
#include "platform/vu/Vu.h"
#include "tests/support/GoldenImage.h"

namespace {

void ExpectGolden(const host::gs::Picture& picture, const std::string& name) {
  testsupport::ExpectGolden(picture, "golden/" + name);
}

// A quadword writer over console memory.
struct Writer {
  std::uint32_t at;
  void Q(std::uint64_t lo, std::uint64_t hi) {
    auto* q = static_cast<std::uint64_t*>(host::EePointer(at, 16));
    q[0] = lo;
    q[1] = hi;
    at += 16;
  }
  void W(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    Q(a | std::uint64_t{b} << 32, c | std::uint64_t{d} << 32);
  }
};

std::uint64_t GifTag(std::uint32_t nloop, bool eop, std::uint32_t flg, std::uint32_t nreg, bool pre = false,
                     std::uint32_t prim = 0) {
  return nloop | std::uint64_t{eop} << 15 | std::uint64_t{pre} << 46 | std::uint64_t{prim} << 47 |
         std::uint64_t{flg} << 58 | std::uint64_t{nreg} << 60;
}
std::uint64_t Xyz(std::uint32_t x, std::uint32_t y) { return (x * 16) | std::uint64_t{y * 16} << 16; }

// The test microprogram: two instructions at 0; its entry kicks the batch at TOP.
const std::uint64_t kTestCode[] = {0x0123456789abcdefull, 0x0fedcba987654321ull};
std::uint32_t KickTop(host::vu::VuUnit& vu) {
  vu.XgKick(vu.Top());
  return 1;
}
const host::vu::MicroEntry kTestEntries[] = {{0, KickTop}};

TEST(GoldenFrame, HandMadeChainThroughPath2AndPath1) {
  host::vu::RegisterMicroImage(1, {"golden test", 0, kTestCode, kTestEntries});
  host::MachineOptions options;
  const host::RunResult r = host::RunMachine(options, [] {
    Writer w{0x0200000};
    // MPG of the test microprogram (the MPG code closes the tag's quadword).
    w.Q(1 | std::uint64_t{1} << 28, std::uint64_t{0x4a020000} << 32);
    w.Q(kTestCode[0], kTestCode[1]);
    // PATH2: environment and primitives.
    const std::uint32_t directTag = w.at;
    w.Q(0, 0);  // CNT tag, filled below
    const std::uint32_t start = w.at;
    w.Q(GifTag(7, false, 0, 1), 0xe);                       // A+D
    w.Q(0 | 8u << 16, 0x4c);                                 // FRAME_1: FBP 0, FBW 8, PSMCT32
    w.Q(std::uint64_t{1} << 32 | 0x100, 0x4e);              // ZBUF_1: ZMSK
    w.Q(0, 0x18);                                            // XYOFFSET_1 (0, 0)
    w.Q(511u << 16 | std::uint64_t{255} << 48, 0x40);       // SCISSOR_1
    w.Q(0x30000, 0x47);                                      // TEST_1: depth ALWAYS
    w.Q(1, 0x1a);                                            // PRMODECONT
    w.Q(6, 0x00);                                            // PRIM: sprite
    w.Q(GifTag(3, false, 0, 1), 0xe);                       // clear: dark blue
    w.Q(0x00400000, 0x01);
    w.Q(Xyz(0, 0), 0x05);
    w.Q(Xyz(512, 256), 0x05);
    w.Q(GifTag(3, false, 0, 2, true, 0x0b), 0x51);          // Gouraud triangle, PACKED RGBAQ XYZ2
    w.W(255, 0, 0, 128); w.W(40 * 16, 20 * 16, 0, 0);
    w.W(0, 255, 0, 128); w.W(200 * 16, 40 * 16, 0, 0);
    w.W(0, 0, 255, 128); w.W(60 * 16, 200 * 16, 0, 0);
    w.Q(GifTag(1, false, 1, 4), 0x5510);                    // REGLIST: PRIM, RGBAQ, XYZ2, XYZ2
    w.Q(6, 0x80ffff00);
    w.Q(Xyz(300, 30), Xyz(340, 90));
    w.Q(GifTag(5, false, 0, 2, true, 0x04), 0x51);          // strip; the 4th vertex has ADC
    w.W(255, 128, 0, 128); w.W(250 * 16, 150 * 16, 0, 0);
    w.W(255, 128, 0, 128); w.W(300 * 16, 130 * 16, 0, 0);
    w.W(255, 128, 0, 128); w.W(270 * 16, 200 * 16, 0, 0);
    w.W(255, 128, 0, 128); w.W(330 * 16, 190 * 16, 0, 0x8000);
    w.W(255, 128, 0, 128); w.W(360 * 16, 250 * 16, 0, 0);
    w.Q(GifTag(0, true, 0, 1), 0);                           // end of packet
    const std::uint32_t qwc = (w.at - start) / 16;
    Writer{directTag}.Q(qwc | std::uint64_t{1} << 28, std::uint64_t{0x50000000u | qwc} << 32);
    // PATH1: BASE 100, OFFSET 50; a green sprite unpacked relative to TOPS; MSCAL 0.
    w.Q(6 | std::uint64_t{1} << 28, 0x03000064 | std::uint64_t{0x02000032} << 32);  // CNT 6
    w.W(0x01000404, 0, 0, 0x6c058000);  // STCYCL 4/4, UNPACK V4-32 of 5 relative to 0
    w.Q(GifTag(2, true, 0, 2, true, 0x06), 0x51);
    w.W(0, 200, 0, 128); w.W(400 * 16, 100 * 16, 0, 0);
    w.W(0, 200, 0, 128); w.W(480 * 16, 240 * 16, 0, 0);
    w.Q(std::uint64_t{7} << 28, std::uint64_t{0x14000000} << 32);  // END, MSCAL 0
    HwWrite32(D1_QWC, 0);
    HwWrite32(D1_TADR, 0x0200000);
    HwWrite32(D1_CHCR, 0x145);
    sceGsSyncPath(0, 0);
    static sceGsDispEnv disp;
    sceGsSetDefDispEnv(&disp, SCE_GS_PSMCT32, 512, 256, 0, 0);
    sceGsPutDispEnv(&disp);
    return 0;
  });
  ASSERT_EQ(r.status, 0) << r.text;
  ExpectGolden(host::display::CurrentPicture(), "chain.png");
}

TEST(GoldenFrame, FatalErrorScreenShowsItsText) {
  host::MachineOptions options;
  const host::RunResult r = host::RunMachine(options, [] {
    FatalErrorScreen("Couldn't open %s\nsize %d, 100%% gone", "tracks\\monza.txt", 42);
    return 0;
  });
  EXPECT_EQ(r.status, host::kExitFatal);
  ExpectGolden(host::display::CurrentPicture(), "fatal.png");
}

}  // namespace
