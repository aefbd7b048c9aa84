/*
 * Tests the wheel-kit library against the host's simulated devices, each run on a machine with a
 * fresh device list. The first test attaches a device and checks that it raises the change hint
 * exactly once. It then checks that enumeration reports the device's type and port, and that a
 * property set through an opened handle reaches the device. Finally it checks that removing the
 * device makes the handle stale. The second test shows that an asynchronous read holds the single
 * slot, so further asynchronous calls are busy and the data arrives only when lgDevSync waits it
 * out.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ee/eekernel.h"
#include "platform/host/Host.h"
#include "platform/lgdev/LgDevHost.h"
#include "platform/lgdev/lgdev.h"
#include "platform/machine/Machine.h"

namespace {

// Resets the host's device list before lgDevInit, so each run starts with no attached devices.
host::RunResult RunKit(const std::function<void()>& body) {
  host::MachineOptions options;
  options.disc = "";
  return host::RunMachine(options, [&] {
    host::lgdev::Reset();
    lgDevInit();
    body();
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
}

TEST(LgDev, EnumerationHandlesAndTheChangeHint) {
  const host::RunResult r = RunKit([] {
    int hint = 0;
    lgDevEnumHint(&hint);
    EXPECT_EQ(hint, 0);
    const int wheel = host::lgdev::AttachDevice(18, 2);
    lgDevEnumHint(&hint);
    EXPECT_EQ(hint, 1);
    lgDevEnumHint(&hint);
    EXPECT_EQ(hint, 0) << "the hint reports a change once";
    lgDevDeviceDesc desc;
    ASSERT_EQ(lgDevEnumerate(0, &desc), LGDEV_OK);
    EXPECT_EQ(desc.type, 18u);
    EXPECT_EQ(desc.port, 2);
    // With one device attached, index 1 is past the end and returns a negative code.
    EXPECT_LT(lgDevEnumerate(1, &desc), 0);
    int handle = -1;
    ASSERT_EQ(lgDevOpen(0, &handle), LGDEV_OK);
    EXPECT_EQ(lgDevSetDeviceProperty(handle, 3, 128), LGDEV_OK);
    EXPECT_EQ(host::lgdev::View(wheel).strength, 128);
    host::lgdev::RemoveDevice(wheel);
    // Removing the device leaves the open handle stale.
    EXPECT_EQ(lgDevSetDeviceProperty(handle, 3, 10), LGDEV_ERR_HANDLE);
    lgDevEnumHint(&hint);
    EXPECT_EQ(hint, 1);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(LgDev, AsynchronousCallsRunOneAtATimeAndTheWaitBlocksUntilTheyFinish) {
  const host::RunResult r = RunKit([] {
    const int wheel = host::lgdev::AttachDevice(17, 2);
    host::lgdev::SetRecordByte(wheel, 1, 7);
    int handle = -1;
    lgDevOpen(0, &handle);
    u8 buffer[16] = {};
    const std::uint64_t start = host::Now();
    ASSERT_EQ(lgDevARead(handle, 1, buffer), LGDEV_OK);
    EXPECT_EQ(lgDevSync(LGDEV_SYNC_POLL), LGDEV_SYNC_BUSY);
    // Effect 1 was never set, and this error comes back even while the read still holds the slot.
    EXPECT_EQ(lgDevAStartForceEffect(handle, 1), LGDEV_ERR_EFFECT);
    int id = 0;
    u8 block[60] = {2};
    // The synchronous effect upload succeeds during the read, but starting that effect
    // asynchronously is then refused as busy.
    ASSERT_EQ(lgDevSetForceEffect(handle, &id, block), LGDEV_OK);
    EXPECT_EQ(lgDevAStartForceEffect(handle, id), LGDEV_ERR_BUSY);
    EXPECT_EQ(buffer[1], 0) << "delivered only when the call finishes";
    EXPECT_EQ(lgDevSync(LGDEV_SYNC_WAIT), LGDEV_OK);
    // The read took at least 1 ms of machine time.
    EXPECT_GE(host::Now() - start, 1'000'000u);
    EXPECT_EQ(buffer[1], 7);
    EXPECT_EQ(lgDevAStartForceEffect(handle, id), LGDEV_OK);
    lgDevSync(LGDEV_SYNC_WAIT);
    EXPECT_TRUE(host::lgdev::View(wheel).effects[0].playing);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
