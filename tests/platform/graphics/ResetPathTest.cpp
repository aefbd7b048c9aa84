// The GS library's path reset leaves VIF1 ready for a plain UNPACK: a chain whose
// first code is an UNPACK with no STCYCL before it (as the render queue's GIF tag table
// after the microcode upload) puts its quadwords into VU1 memory unchanged.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/dma/libdma.h"
#include "platform/gslib/libgraph.h"
#include "platform/host/Host.h"
#include "platform/hwreg/HwRegisters.h"
#include "platform/machine/Machine.h"
#include "platform/mem/ConsoleMemory.h"
#include "platform/vu/Vu.h"

namespace {

TEST(GsResetPath, AnUnpackRightAfterTheResetWritesItsData) {
  host::MachineOptions options;
  std::uint32_t cycle = 0;
  std::uint32_t written[3][4] = {};
  const host::RunResult r = host::RunMachine(options, [&] {
    sceGsResetGraph(0, 1, 2, 1);
    sceGsResetPath();
    cycle = HwRead32(VIF1_CYCLE);
    // END, QWC 3: FLUSHE, UNPACK V4-32 of 3 quadwords to VU1 address 31.
    constexpr host::ee_addr kChain = 0x200000;
    auto* w = static_cast<std::uint32_t*>(host::EePointer(kChain, 64));
    const std::uint32_t chain[16] = {3 | 7u << 28, 0, 0x10000000, 0x6c03001f, 1, 2, 3, 4,
                                     5, 6, 7, 8, 0x8000, 0x30004000, 0x412, 0x1b};
    for (int i = 0; i < 16; ++i) w[i] = chain[i];
    HwWrite32(D1_QWC, 0);
    HwWrite32(D1_TADR, kChain);
    HwWrite32(D1_CHCR, 0x145);
    sceGsSyncPath(0, 0);
    for (int q = 0; q < 3; ++q) {
      for (int e = 0; e < 4; ++e) written[q][e] = host::vu::Vu1().Data(31 + static_cast<std::uint32_t>(q)).w[e];
    }
    return 0;
  });
  ASSERT_EQ(r.status, 0) << r.text;
  EXPECT_EQ(cycle, 0x404u);  // WL 4 / CL 4
  const std::uint32_t expected[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {0x8000, 0x30004000, 0x412, 0x1b}};
  for (int q = 0; q < 3; ++q) {
    for (int e = 0; e < 4; ++e) EXPECT_EQ(written[q][e], expected[q][e]) << "quadword " << 31 + q << " lane " << e;
  }
}

}  // namespace
