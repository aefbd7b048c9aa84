/*
 * Drives the pad library on a machine without a disc, with pads attached, removed and set through
 * the host side. A port opens only with a suitably aligned buffer. After a pad is attached,
 * successive state queries step from finding it to stable, and a mode request stays busy for one
 * query before it completes. Reads return the pad's data, and their length and mode byte follow
 * the pad's kind.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/host/Host.h"
#include "platform/machine/Machine.h"
#include "platform/pad/PadHost.h"
#include "platform/pad/libpad.h"

namespace {

// The status is 1 when any expectation of the running test has failed, so the caller's status
// check also catches failures inside the machine.
host::RunResult RunPads(const std::function<void()>& body) {
  host::MachineOptions options;
  options.disc = "";
  return host::RunMachine(options, [&] {
    host::pad::Reset();
    body();
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
}

// Two 64-byte-aligned port buffers; the test shows that an 8-byte offset into one is refused.
alignas(64) u8 g_Buffer[2][256];

TEST(LibPad, PortStatesRequestsAndData) {
  const host::RunResult r = RunPads([] {
    EXPECT_EQ(scePadGetState(0, 0), kPadStateClosed);
    EXPECT_EQ(scePadPortOpen(0, 0, g_Buffer[0] + 8), 0) << "an unaligned buffer is refused";
    ASSERT_EQ(scePadPortOpen(0, 0, g_Buffer[0]), 1);
    EXPECT_EQ(scePadGetState(0, 0), kPadStateDisconnected);
    host::pad::AttachPad(0, 7);
    EXPECT_EQ(scePadGetState(0, 0), kPadStateFindPad);
    EXPECT_EQ(scePadGetState(0, 0), kPadStateStable);
    EXPECT_EQ(scePadInfoMode(0, 0, kPadInfoIdTable, -1), 2);
    EXPECT_EQ(scePadInfoMode(0, 0, kPadInfoCurrentId, 0), 4);
    EXPECT_EQ(scePadInfoPressMode(0, 0), 0) << "no pressures in digital mode";
    ASSERT_EQ(scePadSetMainMode(0, 0, 1, kPadModeLock), 1);
    EXPECT_EQ(scePadSetMainMode(0, 0, 1, kPadModeLock), 0) << "one request at a time";
    EXPECT_EQ(scePadGetState(0, 0), kPadStateExecuting);
    EXPECT_EQ(scePadGetReqState(0, 0), kPadReqBusy);
    EXPECT_EQ(scePadGetReqState(0, 0), kPadReqComplete);
    EXPECT_EQ(scePadInfoMode(0, 0, kPadInfoCurrentId, 0), 7);
    ASSERT_EQ(scePadEnterPressMode(0, 0, kPadAllPressures), 1);
    scePadGetReqState(0, 0);
    scePadGetReqState(0, 0);
    host::pad::SetButtons(0, 0x4010);
    host::pad::SetStick(0, 2, 0);
    host::pad::SetPressure(0, 6, 200);
    u8 data[20] = {};
    EXPECT_EQ(scePadRead(0, 0, data), 20);
    // The buttons read active low: 0x4010 appears as 0xEF then 0xBF. The pressure set at index 6
    // to 200 lands in byte 14.
    const u8 expect[20] = {0, 0x79, 0xEF, 0xBF, 128, 128, 0, 128, 0, 0, 0, 0, 0, 0, 200};
    for (int i = 0; i < 20; ++i) EXPECT_EQ(data[i], expect[i]) << "byte " << i;
    host::pad::RemovePad(0);
    EXPECT_EQ(scePadRead(0, 0, data), 0);
    EXPECT_EQ(data[0], 0xFF);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(LibPad, DataLengthFollowsTheKind) {
  const host::RunResult r = RunPads([] {
    scePadPortOpen(0, 0, g_Buffer[0]);
    const struct {
      int kind, size, mode;
    } cases[] = {{7, 4, 0x41}, {4, 4, 0x41}, {2, 8, 0x23}};
    for (const auto& c : cases) {
      host::pad::AttachPad(0, c.kind);
      u8 data[20] = {};
      EXPECT_EQ(scePadRead(0, 0, data), c.size) << c.kind;
      EXPECT_EQ(data[1], c.mode) << c.kind;
    }
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
