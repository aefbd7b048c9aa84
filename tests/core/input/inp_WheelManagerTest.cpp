/*
 * Tests for the wheel manager, its worker and the wheel devices, run inside RunInput against the
 * host's lgdev kit, whose helpers attach devices, inject failed calls and log each kit call.
 * Enumeration adopts at most one wheel per port; effect commands go into a ring whose entries
 * merge until ServiceRing, or the worker, hands them to the kit. Snapshots queue state reads that
 * later ring passes complete, and Parse turns a snapshot into control values. Each test enumerates
 * before any call that needs an adopted wheel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/input/evt_Event.h"
#include "core/input/inp_Wheel17.h"
#include "core/input/inp_Wheel18.h"
#include "core/input/inp_WheelWorker.h"
#include "platform/ee/eekernel.h"
#include "platform/lgdev/lgdev.h"
#include "tests/core/InputMachine.h"

namespace {

// Runs Update on wheel 0 until the manager has enumerated (the asynchronous hint first).
void Enumerate(inp_WheelManager* wheels) {
  // The first Update only gives the hint, so lgDevSync waits for the asynchronous work before the
  // count is checked again; four passes at most, so a machine with no wheel ends the loop.
  for (int i = 0; i < 4 && wheels->WheelCount() == 0; ++i) {
    wheels->Update(0);
    lgDevSync(LGDEV_SYNC_WAIT);
  }
}

// Counts log lines that begin with the call name and a space, so "lgDevAStartForceEffect 0"
// matches but "lgDevASetForceEffect" does not match a "lgDevSetForceEffect" entry.
int Count(const std::string& call) {
  const auto& log = host::lgdev::CallLog();
  return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& s) {
    return s.rfind(call + " ", 0) == 0;
  }));
}

TEST(WheelManager, EnumerationAdoptsWheelsByPortAndClosesEverythingElse) {
  const host::RunResult r = RunInput([] {
    inp_WheelManager* wheels = inp_WheelManager::Get();
    const int onPort1 = host::lgdev::AttachDevice(18, 1);
    const int other = host::lgdev::AttachDevice(33, 2);
    const int third = host::lgdev::AttachDevice(17, 2);
    Enumerate(wheels);
    // Only the type-18 device on port 1 is adopted; index 0 has no wheel, so its value reads 0.
    EXPECT_EQ(wheels->WheelCount(), 1);
    EXPECT_EQ(wheels->IsPresent(0), 0);
    EXPECT_EQ(wheels->IsPresent(1), 1);
    EXPECT_EQ(wheels->DeviceType(1), 18);
    EXPECT_EQ(wheels->Value(0, 10), 0.0f);
    EXPECT_TRUE(host::lgdev::View(onPort1).open);
    EXPECT_FALSE(host::lgdev::View(other).open);
    EXPECT_EQ(host::lgdev::View(other).opens, 1) << "a type-33 device is opened and closed again";
    EXPECT_EQ(host::lgdev::View(third).opens, 0) << "a third device is not even opened";

    // A second wheel on the same port is counted but not adopted, and closed again.
    host::lgdev::RemoveDevice(other);
    host::lgdev::RemoveDevice(third);
    const int second = host::lgdev::AttachDevice(17, 1);
    wheels->Update(0);  // the hint: close and enumerate again
    // The count covers both wheels on port 1, but only the first stays open; the second's opens
    // equal its closes.
    EXPECT_EQ(wheels->WheelCount(), 2);
    EXPECT_TRUE(host::lgdev::View(onPort1).open);
    EXPECT_FALSE(host::lgdev::View(second).open);
    EXPECT_EQ(host::lgdev::View(second).opens, host::lgdev::View(second).closes);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(WheelManager, RingMergesCommandsPerEntry) {
  const host::RunResult r = RunInput([] {
    inp_WheelManager* wheels = inp_WheelManager::Get();
    host::lgdev::AttachDevice(18, 2);
    Enumerate(wheels);
    wheels->SetForceEnabled(0, 1);
    const int slot = wheels->CreateEffect(0, 3);
    ASSERT_EQ(slot, 0);
    const int entry = 1;
    // Five level writes to one slot leave a single pending send, not five.
    for (int i = 0; i < 5; ++i) wheels->SetEffectLevels(0, slot, i, 2 * i);
    EXPECT_EQ(wheels->RingEntry(entry), inp_WheelManager::kSend);
    EXPECT_EQ(wheels->PendingCount(), 1);
    wheels->StartEffect(0, slot);
    // The start joins the same entry, upgrading it to start-and-send instead of queuing a second
    // command.
    EXPECT_EQ(wheels->RingEntry(entry), inp_WheelManager::kStartSend);
    // Served as a start first, then the send on the next pass.
    host::lgdev::ClearCallLog();
    wheels->ServiceRing();
    EXPECT_EQ(Count("lgDevAStartForceEffect"), 1);
    EXPECT_EQ(Count("lgDevASetForceEffect"), 0);
    wheels->ServiceRing();
    EXPECT_EQ(Count("lgDevASetForceEffect"), 1);
    EXPECT_EQ(wheels->PendingCount(), 0);
    // Word 4 holds 8, the last level written (2 * 4), once the send has been served.
    EXPECT_EQ(wheels->EffectWord(0, slot, 4), 8);

    wheels->SetEffectWord(0, slot, 7);
    wheels->StartEffect(0, slot);
    wheels->StopEffect(0, slot);
    // A stop after a start replaces both in the entry.
    EXPECT_EQ(wheels->RingEntry(entry), inp_WheelManager::kStop);

    // Paused, or with the force option off, a start queues nothing.
    wheels->ServiceRing();
    wheels->SetForcePause(1);
    wheels->StartEffect(0, slot);
    EXPECT_EQ(wheels->PendingCount(), 0);
    wheels->SetForcePause(0);
    wheels->SetForceEnabled(0, 0);
    wheels->StartEffect(0, slot);
    EXPECT_EQ(wheels->PendingCount(), 0);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(WheelManager, EffectSlotsForcePauseAndFailedKitCalls) {
  const host::RunResult r = RunInput([] {
    inp_WheelManager* wheels = inp_WheelManager::Get();
    const int d0 = host::lgdev::AttachDevice(17, 2);
    const int d1 = host::lgdev::AttachDevice(18, 1);
    Enumerate(wheels);
    // Six slots per wheel: indexes 0 to 5, then -1 for a seventh.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(wheels->CreateEffect(0, 2), i);
    EXPECT_EQ(wheels->CreateEffect(0, 2), -1);
    EXPECT_EQ(wheels->EffectCount(0), 6);
    wheels->DestroyEffect(0, 2);
    EXPECT_EQ(wheels->EffectCount(0), 5);
    // The freed index 2 is reused, so the device still holds six effects.
    EXPECT_EQ(wheels->CreateType7Effect(0), 2);
    EXPECT_EQ(host::lgdev::View(d0).effects.size(), 6u);
    EXPECT_EQ(wheels->CreateEffect(1, 3), 0);
    host::lgdev::FailCalls("lgDevSetForceEffect", 1);
    // A refused kit call returns -1 and leaves the slot count at one.
    EXPECT_EQ(wheels->CreateEffect(1, 3), -1);
    EXPECT_EQ(wheels->EffectCount(1), 1);

    wheels->SetForceEnabled(1, 1);
    wheels->SetForcePause(1);
    // Pause zeroes the strength of every wheel; unpausing restores 255 only on wheel 1, whose
    // force option is on.
    EXPECT_EQ(host::lgdev::View(d0).strength, 0);
    EXPECT_EQ(host::lgdev::View(d1).strength, 0);
    wheels->SetForcePause(0);
    EXPECT_EQ(host::lgdev::View(d0).strength, 0);
    EXPECT_EQ(host::lgdev::View(d1).strength, 255);

    // A strength the kit refuses is not booked.
    host::lgdev::FailCalls("lgDevSetDeviceProperty", 1);
    wheels->SetForceStrength(1, 100);
    EXPECT_EQ(wheels->Strength(1), 255);
    EXPECT_EQ(host::lgdev::View(d1).strength, 255);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// The worker runs below the main thread: it serves the ring while the main thread waits.
TEST(WheelWorker, ServesEffectsWhileTheMainThreadIsBlocked) {
  const host::RunResult r = RunInput([] {
    inp_WheelManager* wheels = inp_WheelManager::Get();
    const int device = host::lgdev::AttachDevice(18, 2);
    Enumerate(wheels);
    wheels->SetForceEnabled(0, 1);
    const int spring = wheels->CreateType0Effect(0);
    const int rumble = wheels->CreateEffect(0, 2);
    wheels->SetEffectParamsByType(0, spring, 10, 20, 30, 40);
    wheels->StartEffect(0, spring);
    wheels->StartEffect(0, rumble);
    delete wheels->MakeSnapshot(0);  // queues a state read
    // Pending are the two starts and the queued state read.
    EXPECT_EQ(wheels->Update(0), 1);  // starts and wakes the worker
    EXPECT_EQ(wheels->PendingCount(), 3) << "nothing is served while the main thread runs";

    // Block the main thread on a semaphore an alarm releases a few frames later.
    SemaParam p{};
    p.max_count = 1;
    const int sema = CreateSema(&p);
    SetAlarm(5 * 263, [](s32, u16, void* arg) { iSignalSema(static_cast<int>(reinterpret_cast<intptr_t>(arg))); },
             reinterpret_cast<void*>(static_cast<intptr_t>(sema)));
    WaitSema(sema);

    EXPECT_EQ(wheels->PendingCount(), 0);
    const host::lgdev::DeviceView view = host::lgdev::View(device);
    ASSERT_EQ(view.effects.size(), 2u);
    EXPECT_TRUE(view.effects[0].playing);
    EXPECT_TRUE(view.effects[1].playing);
    // Words 5 and 8 carry the first and last parameters given to SetEffectParamsByType (10 and
    // 40).
    EXPECT_EQ(view.effects[0].words[5], 10u);
    EXPECT_EQ(view.effects[0].words[8], 40u);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(WheelManager, SnapshotsCarryTheLatestCompletedRead) {
  const host::RunResult r = RunInput([] {
    inp_WheelManager* wheels = inp_WheelManager::Get();
    const int device = host::lgdev::AttachDevice(17, 2);
    Enumerate(wheels);
    // Before any read the raw state is the reset value: a wheel at rest.
    evt_Event* first = wheels->MakeSnapshot(0);
    EXPECT_EQ(wheels->Parse(0, first), 0);
    delete first;
    // At rest, control 6 reads 1/255, the same small value as a centred stick half.
    EXPECT_NEAR(wheels->Value(0, 6), 1.0f / 255.0f, 1e-6);
    EXPECT_EQ(wheels->Value(0, 7), 0.0f);

    host::lgdev::SetRecordByte(device, 1, 0);  // full left
    host::lgdev::SetButtons(device, 0x4);
    wheels->ServiceRing();                     // the read queued by the first snapshot
    host::lgdev::FailCalls("lgDevARead", 1);
    delete wheels->MakeSnapshot(0);            // queues a read the kit will refuse
    wheels->ServiceRing();                     // copies the completed read
    wheels->ServiceRing();                     // nothing pending: nothing changes
    // The refused read leaves the earlier completed one in place, so this snapshot still carries
    // full left and buttons 0x4, whose bit 2 gives the press on button 2.
    evt_Event* event = wheels->MakeSnapshot(0);
    wheels->Parse(0, event);
    delete event;
    EXPECT_EQ(wheels->Value(0, 7), 1.0f);
    EXPECT_EQ(wheels->Pressed(0, 2), 1);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(WheelDevices, HatEdgesAndControlRanges) {
  const host::RunResult r = RunInput([] {
    inp_Wheel18 wheel(0, 0);
    evt_WheelEvent event(0);
    event.m_Data[0] = 0;
    event.m_Data[9] = 2;
    // Byte 0 at 0 marks the data valid; byte 9 is the hat, moving from 2 to 3.
    wheel.Parse(&event);
    event.m_Data[9] = 3;
    wheel.Parse(&event);
    // The hat change gives a press edge on 19 and a release edge on 18 together.
    EXPECT_EQ(wheel.Pressed(19), 1);
    EXPECT_EQ(wheel.Released(18), 1);
    EXPECT_EQ(wheel.Value(19), 1.0f);
    EXPECT_EQ(wheel.Value(18), 0.0f);
    EXPECT_EQ(wheel.Value(24), 0.0f);
    event.m_Data[0] = 0xFF;  // no valid data: nothing changes
    event.m_Data[9] = 5;
    // Parse returns the bad status, 255, and the values keep the last valid hat.
    EXPECT_EQ(wheel.Parse(&event), 255);
    EXPECT_EQ(wheel.Value(19), 1.0f);

    inp_Wheel17 small(0, 0);
    evt_WheelEvent steer(0);
    steer.m_Data[0] = 0;
    steer.m_Data[1] = 255;
    steer.m_Data[2] = 0;  // accelerator fully down
    small.Parse(&steer);
    // Byte 1 at 255 drives control 6 to 1 and its opposite control 7 to 0.
    EXPECT_EQ(small.Value(6), 1.0f);
    EXPECT_EQ(small.Value(7), 0.0f);
    // Byte 2 reads inverted: 0 means the pedal fully down, so 11 reads 1 and 12 reads 0.
    EXPECT_EQ(small.Value(11), 1.0f);
    EXPECT_EQ(small.Value(12), 0.0f);
    // Kind 1 marks a button control and kind 2 an analog one.
    EXPECT_EQ(small.Kind(5), 1);
    EXPECT_EQ(small.Kind(6), 2);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
