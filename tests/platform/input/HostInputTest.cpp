// The window's devices reach the pad and wheel models only through the host's input
// snapshot: one host thread publishes it, the console's threads read it, and force
// requests travel back the other way. The source here is a fake on threads of its own,
// so no display is needed.
#include "platform/input/HostInput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <variant>
#include <vector>

#include "platform/host/Host.h"
#include "platform/lgdev/lgdev.h"
#include "platform/machine/Machine.h"
#include "platform/pad/PadHost.h"
#include "platform/pad/libpad.h"

namespace {

using host::input::Force;
using host::input::Snapshot;

// Stands for the window's thread: every call runs on a host thread of its own.
struct FakeSource {
  void Publish(const Snapshot& snapshot) { std::thread([&] { host::input::Publish(snapshot); }).join(); }
  std::vector<Force> Take() {
    std::vector<Force> forces;
    std::thread([&] { forces = host::input::TakeForces(); }).join();
    return forces;
  }
};

host::RunResult RunWithSource(const std::function<void()>& body) {
  host::MachineOptions options;
  options.disc = "";
  return host::RunMachine(options, [&] {
    body();
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
}

alignas(64) u8 g_Buffer[2][256];

// Completes a pad request: it finishes on the second query.
void Complete(int port) {
  EXPECT_EQ(scePadGetReqState(port, 0), kPadReqBusy);
  EXPECT_EQ(scePadGetReqState(port, 0), kPadReqComplete);
}

TEST(HostInput, WindowPadsComeFromTheSnapshotAndTheirRumbleGoesBack) {
  const host::RunResult r = RunWithSource([] {
    FakeSource source;
    ASSERT_EQ(scePadPortOpen(0, 0, g_Buffer[0]), 1);
    ASSERT_EQ(scePadPortOpen(1, 0, g_Buffer[1]), 1);
    EXPECT_EQ(scePadGetState(0, 0), kPadStateDisconnected) << "nothing published: no window pad";

    Snapshot s;
    s.pads[0].present = true;
    s.pads[0].held = 1u << 14;  // cross
    const u8 sticks[4] = {1, 2, 3, 4};
    std::memcpy(s.pads[0].sticks, sticks, 4);
    s.pads[0].pressure[6] = 200;  // cross
    source.Publish(s);
    ASSERT_EQ(scePadInfoMode(0, 0, kPadInfoCurrentId, 0), 4) << "an analog pad starts in digital mode";
    ASSERT_EQ(scePadSetMainMode(0, 0, 1, kPadModeLock), 1);
    Complete(0);
    ASSERT_EQ(scePadEnterPressMode(0, 0, kPadAllPressures), 1);
    Complete(0);
    u8 data[20] = {};
    ASSERT_EQ(scePadRead(0, 0, data), 20);
    EXPECT_EQ(data[2] | data[3] << 8, 0xFFFF & ~(1 << 14));
    EXPECT_EQ(std::memcmp(data + 4, sticks, 4), 0);
    EXPECT_EQ(data[8 + 6], 200);

    // Port 1 is the second controller; a pad the host plugged in keeps its port.
    host::pad::AttachPad(1, 4);
    s.pads[1].present = true;
    source.Publish(s);
    EXPECT_EQ(scePadInfoMode(1, 0, kPadInfoCurrentId, 0), 4);
    EXPECT_EQ(scePadInfoMode(1, 0, kPadInfoIdTable, -1), 0) << "still the digital pad, without modes";

    // The motors' values go back to the source as one rumble request.
    const u8 align[6] = {0, 1, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(scePadSetActAlign(0, 0, align), 1);
    Complete(0);
    const u8 values[6] = {1, 200, 0, 0, 0, 0};
    ASSERT_EQ(scePadSetActDirect(0, 0, values), 1);
    const std::vector<Force> forces = source.Take();
    ASSERT_EQ(forces.size(), 1u);
    const auto* rumble = std::get_if<host::input::PadRumble>(&forces[0]);
    ASSERT_NE(rumble, nullptr);
    EXPECT_EQ(rumble->port, 0);
    EXPECT_EQ(rumble->small, 1);
    EXPECT_EQ(rumble->large, 200);

    s.pads[0].present = false;
    source.Publish(s);
    EXPECT_EQ(scePadGetState(0, 0), kPadStateDisconnected) << "unplugged with the window's pad";
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(HostInput, WindowWheelsComeFromTheSnapshotAndTheirEffectsGoBack) {
  const host::RunResult r = RunWithSource([] {
    FakeSource source;
    ASSERT_EQ(lgDevInit(), LGDEV_OK);
    lgDevDeviceDesc desc;
    EXPECT_EQ(lgDevEnumerate(0, &desc), LGDEV_ERR_INDEX);

    Snapshot s;
    s.wheels[0].id = 7;
    for (int i = 0; i < host::input::kRecordBytes; ++i) s.wheels[0].record[i] = static_cast<u8>(0x40 + i);
    source.Publish(s);
    ASSERT_EQ(lgDevEnumerate(0, &desc), LGDEV_OK);
    EXPECT_EQ(desc.type, 18u);
    EXPECT_EQ(desc.port, 2) << "the first window wheel hangs on USB port 2";
    int handle = -1;
    ASSERT_EQ(lgDevOpen(0, &handle), LGDEV_OK);
    s.wheels[0].record[1] = 0x99;  // turned after it was found
    source.Publish(s);
    u8 record[16] = {};
    ASSERT_EQ(lgDevARead(handle, 1, record), LGDEV_OK);
    ASSERT_EQ(lgDevSync(LGDEV_SYNC_WAIT), LGDEV_OK);
    EXPECT_EQ(record[0], 0x40);
    EXPECT_EQ(record[1], 0x99);
    EXPECT_EQ(record[15], 0x4F);

    u8 block[kLgDevEffectSize] = {1};  // a constant force
    block[12] = 180;                   // level
    int effect = 0;
    ASSERT_EQ(lgDevSetForceEffect(handle, &effect, block), LGDEV_OK);
    ASSERT_EQ(lgDevSetDeviceProperty(handle, 3, 100), LGDEV_OK);
    const std::vector<Force> forces = source.Take();
    ASSERT_EQ(forces.size(), 2u);
    const auto* created = std::get_if<host::input::WheelEffect>(&forces[0]);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->wheel, 7);
    EXPECT_EQ(created->op, host::input::EffectOp::Create);
    EXPECT_EQ(created->effect, effect);
    EXPECT_EQ(std::memcmp(created->block, block, sizeof block), 0);
    const auto* property = std::get_if<host::input::WheelProperty>(&forces[1]);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->wheel, 7);
    EXPECT_EQ(property->property, 3);
    EXPECT_EQ(property->value, 100);

    source.Publish(Snapshot{});
    EXPECT_EQ(lgDevEnumerate(0, &desc), LGDEV_ERR_INDEX) << "unplugged with the window's wheel";
    EXPECT_EQ(lgDevSetDeviceProperty(handle, 3, 10), LGDEV_ERR_HANDLE);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// While the source publishes without pause, every read the pads give is one whole
// snapshot: buttons, sticks and pressures all from the same publication.
TEST(HostInput, ReadsAreWholeWhileTheSourcePublishes) {
  // Publication n sets every button, stick and pressure byte from n's low byte.
  auto publication = [](unsigned n) {
    Snapshot s;
    s.pads[0].present = true;
    const u8 v = static_cast<u8>(n);
    s.pads[0].held = static_cast<u16>(v | v << 8);
    std::memset(s.pads[0].sticks, v, sizeof s.pads[0].sticks);
    std::memset(s.pads[0].pressure, v, sizeof s.pads[0].pressure);
    return s;
  };
  const host::RunResult r = RunWithSource([&publication] {
    host::input::Publish(publication(0));
    ASSERT_EQ(scePadPortOpen(0, 0, g_Buffer[0]), 1);
    ASSERT_EQ(scePadSetMainMode(0, 0, 1, kPadModeLock), 1);
    Complete(0);
    ASSERT_EQ(scePadEnterPressMode(0, 0, kPadAllPressures), 1);
    Complete(0);

    std::atomic<bool> done{false};
    std::thread source([&done, &publication] {
      for (unsigned n = 1; !done.load(); ++n) host::input::Publish(publication(n));
    });
    int torn = 0, changes = 0;
    u8 last = 0;
    for (int i = 0; i < 1'000'000 && changes < 2000; ++i) {
      u8 data[20];
      ASSERT_EQ(scePadRead(0, 0, data), 20);
      const u8 v = static_cast<u8>(~data[2]);
      bool whole = static_cast<u8>(~data[3]) == v;
      for (int b = 4; b < 20; ++b) whole = whole && data[b] == v;
      if (!whole) ++torn;
      if (v != last) ++changes;
      last = v;
    }
    done.store(true);
    source.join();
    EXPECT_EQ(torn, 0);
    EXPECT_GT(changes, 0) << "the reads saw the source's publications";
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// --await-input's wait: a publication that shows the same pads and wheels is no change,
// one that differs ends the wait, and so does the source's end; a wait nothing ends
// returns when it is told to stop.
TEST(HostInput, AWaitForAChangeEndsOnADifferentSnapshotOrWhenStopped) {
  host::input::Reset();
  Snapshot s;
  s.pads[0].present = true;
  host::input::Publish(s);
  const std::uint64_t seen = host::input::Changes();
  host::input::Publish(s);
  EXPECT_EQ(host::input::Changes(), seen) << "the same snapshot again";

  std::atomic<int> polls{0};
  EXPECT_FALSE(host::input::AwaitChange(seen, [&polls] { return ++polls > 3; }));

  struct Case {
    const char* what;
    std::function<void(Snapshot*)> change;  // null: the source ends (Reset)
  };
  const Case cases[] = {
      {"a key", [](Snapshot* t) { t->pads[0].held = 1u << 14; }},
      {"a stick", [](Snapshot* t) { t->pads[0].sticks[2] = 0; }},
      {"a pressure", [](Snapshot* t) { t->pads[0].pressure[6] = 9; }},
      {"a second pad", [](Snapshot* t) { t->pads[1].present = true; }},
      {"a wheel", [](Snapshot* t) { t->wheels[0].record[3] = 1; }},
      {"the source's end", nullptr},
  };
  for (const Case& c : cases) {
    host::input::Publish(s);
    const std::uint64_t before = host::input::Changes();
    Snapshot t = s;
    std::thread source([&c, &t] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (c.change) {
        c.change(&t);
        host::input::Publish(t);
      } else {
        host::input::Reset();
      }
    });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    EXPECT_TRUE(host::input::AwaitChange(before, [giveUp] { return std::chrono::steady_clock::now() > giveUp; }))
        << c.what;
    source.join();
    EXPECT_EQ(host::input::Changes(), before + 1) << c.what;
  }
  host::input::Reset();
}

}  // namespace
