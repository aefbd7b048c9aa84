// Transfers into I/O-processor memory and the main processor's client of the I/O
// processor's heap.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/host/Host.h"
#include "platform/machine/Machine.h"
#include "platform/mem/ConsoleMemory.h"
#include "platform/sif/SifLink.h"
#include "platform/sif/iopheap.h"
#include "platform/sif/sifdma.h"

namespace {

host::RunResult RunFresh(int (*body)()) {
  return host::RunMachine(host::MachineOptions{}, [body] {
    host::sif::ResetLink(true);
    return body();
  });
}

TEST(SifDma, TransfersLandInIopMemoryWhenTheyComplete) {
  const host::RunResult r = RunFresh([] {
    EXPECT_EQ(sceSifAllocIopHeap(0x6000), 0u);  // the client is not initialised yet
    sceSifInitIopHeap();
    const u32 buffer = sceSifAllocIopHeap(0x6000);
    const u32 zeros = sceSifAllocIopHeap(2048);
    EXPECT_NE(buffer, 0u);
    EXPECT_GE(zeros, buffer + 0x6000);

    // Source bytes in main memory, 1..N, in two transfers of one list.
    auto* src = static_cast<u8*>(host::EePointer(0x00200000, 0x100));
    for (int i = 0; i < 0x100; ++i) src[i] = static_cast<u8>(i + 1);
    sceSifDmaData list[2] = {{0x00200000, buffer, 0x80, 0}, {0x00200080, zeros, 0x80, 0}};
    const u32 id = sceSifSetDma(list, 2);
    EXPECT_NE(id, 0u);
    EXPECT_GE(sceSifDmaStat(id), 0);
    EXPECT_EQ(host::IopRam()[buffer], 0);
    while (sceSifDmaStat(id) >= 0) host_SpinWait();
    EXPECT_EQ(std::memcmp(host::IopRam() + buffer, src, 0x80), 0);
    EXPECT_EQ(std::memcmp(host::IopRam() + zeros, src + 0x80, 0x80), 0);

    EXPECT_EQ(sceSifFreeIopHeap(buffer), 0);
    EXPECT_EQ(sceSifFreeIopHeap(buffer), -1);
    EXPECT_EQ(sceSifAllocIopHeap(0x6000), buffer);  // first fit again
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(SifDma, ATransferFromOutsideConsoleMemoryIsADeviceFault) {
  const host::RunResult r = RunFresh([] {
    sceSifDmaData d = {0x00000100, 0x40000, 16, 0};  // the console kernel's first megabyte
    sceSifSetDma(&d, 1);
    return 0;
  });
  EXPECT_EQ(r.status, host::kExitDeviceFault);
  EXPECT_NE(r.text.find("sceSifSetDma"), std::string::npos);
}

}  // namespace
