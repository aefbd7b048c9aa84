#include <gtest/gtest.h>

#include <cstring>
#include <typeinfo>

#include "core/input/evt_Event.h"
#include "core/input/inp_AnalogPad.h"
#include "core/input/inp_DigitalPad.h"
#include "core/input/inp_Pad2.h"
#include "tests/core/InputMachine.h"

namespace {

TEST(PadManager, AnalogPadIsLockedInItsRichestModeThenFollowsModeChangesAndUnplugging) {
  const host::RunResult r = RunInput([] {
    inp_PadManager* pads = inp_PadManager::Get();
    EXPECT_EQ(pads->IsConnected(0), 1) << "a port not opened yet counts as connected";
    host::pad::AttachPad(0, 7);
    ASSERT_TRUE(PadReady(0));
    // Mode 1 (analog) asked for and locked; pressure mode and the alignment done.
    const host::pad::PadView view = host::pad::View(0);
    EXPECT_EQ(view.offset, 1);
    EXPECT_TRUE(view.locked);
    EXPECT_TRUE(view.pressureOn);
    const u8 align[6] = {0, 1, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(view.align, align, 6), 0);
    EXPECT_EQ(pads->DeviceType(0), 7);
    EXPECT_NE(dynamic_cast<inp_AnalogPad*>(pads->Device(0)), nullptr);
    EXPECT_EQ(pads->Fallback(), 0);

    // The pad drops to digital mode: the next snapshot reports ID 4, the device answers
    // "changed", and the port ends up with a digital pad device.
    host::pad::SwitchMode(0, 0);
    PadFrame(0);
    EXPECT_EQ(pads->State(0), 5);
    EXPECT_EQ(pads->Update(0), 0);
    EXPECT_EQ(pads->State(0), 1);
    for (int i = 0; i < 10 && pads->State(0) != 5; ++i) pads->Update(0);
    EXPECT_EQ(pads->DeviceType(0), 4);
    EXPECT_NE(dynamic_cast<inp_DigitalPad*>(pads->Device(0)), nullptr);

    // Unplugged: the device goes at once and the port answers 0.
    host::pad::RemovePad(0);
    for (int i = 0; i < 3 && pads->Device(0); ++i) pads->Update(0);
    EXPECT_EQ(pads->Device(0), nullptr);
    EXPECT_EQ(pads->State(0), 1);
    EXPECT_EQ(pads->IsConnected(0), 0);
    EXPECT_EQ(pads->Value(0, 5), 0.0f);
    EXPECT_EQ(pads->MakeSnapshot(0), nullptr);
    EXPECT_EQ(pads->DeviceCount(), 0);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(PadManager, ModeTablesChooseTheModeAndFallBackWhenThePadWillNotStayInIt) {
  const host::RunResult r = RunInput([] {
    inp_PadManager* pads = inp_PadManager::Get();
    // Three modes: mode 1 is asked for, not mode 2.
    host::pad::PadSpec three;
    three.modeIds = {4, 7, 7};
    host::pad::AttachPad(0, three);
    ASSERT_TRUE(PadReady(0));
    EXPECT_EQ(host::pad::View(0).offset, 1);

    // An extended ID that differs from the current one: mode 0 and the fallback flag.
    host::pad::PadSpec odd;
    odd.extendedId = 5;
    odd.pressure = false;
    host::pad::AttachPad(1, odd);
    for (int i = 0; i < 20; ++i) pads->Update(1);
    EXPECT_EQ(pads->Fallback(), 1);
    EXPECT_EQ(host::pad::View(1).offset, 0);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(PadManager, RefusedAndFailedRequestsAreRetried) {
  const host::RunResult r = RunInput([] {
    host::pad::AttachPad(0, 7);
    host::pad::RefuseRequests(0, 3);
    host::pad::FailRequests(0, 2);
    ASSERT_TRUE(PadReady(0, 80));
    EXPECT_EQ(host::pad::View(0).offset, 1);
    EXPECT_TRUE(host::pad::View(0).pressureOn);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(PadManager, APortWithoutAPadStaysWaitingWhileTheOtherWorks) {
  const host::RunResult r = RunInput([] {
    inp_PadManager* pads = inp_PadManager::Get();
    host::pad::AttachPad(1, 4);
    for (int i = 0; i < 20; ++i) pads->Update(0);
    ASSERT_TRUE(PadReady(1));
    EXPECT_EQ(pads->State(0), 1);
    EXPECT_EQ(pads->DeviceType(0), 0);
    EXPECT_EQ(pads->AnyPressed(0), 0);
    EXPECT_EQ(pads->DeviceType(1), 4);
    // A twist pad never gets a device: only IDs 4 and 7 pass the examination.
    host::pad::AttachPad(0, 2);
    for (int i = 0; i < 20; ++i) pads->Update(0);
    EXPECT_EQ(pads->Device(0), nullptr);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(PadManager, SuppressionSilencesTheMotorsAndTheLatestValuesReturnAfterIt) {
  const host::RunResult r = RunInput([] {
    inp_PadManager* pads = inp_PadManager::Get();
    host::pad::AttachPad(0, 7);
    ASSERT_TRUE(PadReady(0));
    pads->SetMotor(0, 1, 200);  // vibration off: nothing reaches the device
    pads->SendActuators(0);
    EXPECT_EQ(host::pad::View(0).directSends, 0);

    pads->SetPortVibration(0, 1);
    pads->SetMotor(0, 1, 200);
    pads->SendActuators(0);
    EXPECT_EQ(host::pad::View(0).values[1], 200);
    pads->SetVibration(1);
    EXPECT_EQ(host::pad::View(0).values[1], 0) << "suppression stops the motors at once";
    pads->SetMotor(0, 1, 150);
    pads->SendActuators(0);
    EXPECT_EQ(host::pad::View(0).values[1], 0);
    pads->SetVibration(0);
    pads->SetMotor(0, 1, 120);
    pads->SendActuators(0);
    EXPECT_EQ(host::pad::View(0).values[1], 120);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// Parsing: one raw snapshot per pad kind, and the values its controls read.
struct ParseCase {
  const char* name;
  int kind;
  u8 data[20];
  int control;
  float value;
  int controlKind;
};

constexpr float kRest = 1.0f / 255.0f;  // a centred stick's right and down halves

const ParseCase kParseCases[] = {
    // Analog pad: Cross held (bit 14, button 5), sticks, pressures.
    {"analog button 5", 7, {0, 0x79, 0xFF, 0xBF, 128, 128, 0, 255, 0, 0, 0, 0, 0, 0, 255}, 5, 1.0f, 1},
    {"analog first stick left", 7, {0, 0x79, 0xFF, 0xFF, 128, 128, 0, 255}, 28, 1.0f, 2},
    {"analog first stick down", 7, {0, 0x79, 0xFF, 0xFF, 128, 128, 0, 255}, 30, 1.0f, 2},
    {"analog centred right half", 7, {0, 0x79, 0xFF, 0xFF, 128, 128, 128, 128}, 29, kRest, 2},
    {"analog centred left half", 7, {0, 0x79, 0xFF, 0xFF, 128, 128, 128, 128}, 28, 0.0f, 2},
    {"analog second stick up", 7, {0, 0x79, 0xFF, 0xFF, 128, 0, 128, 128}, 35, 1.0f, 2},
    {"analog pressure 6", 7, {0, 0x79, 0xFF, 0xFF, 128, 128, 128, 128, 0, 0, 0, 0, 0, 0, 255}, 22, 1.0f, 2},
    {"analog no control", 7, {0, 0x79, 0xFF, 0xFF, 128, 128, 128, 128}, 36, 0.0f, 2},
    {"analog out of range", 7, {0, 0x79, 0x00, 0x00}, 40, 0.0f, 2},
    // Digital pad: only the buttons.
    {"digital button 15", 4, {0, 0x41, 0xFE, 0xFF}, 15, 1.0f, 1},
    {"digital no sticks", 4, {0, 0x41, 0xFF, 0xFF, 0, 0, 0, 0}, 28, 0.0f, 1},
    // Twist pad: eight buttons, three analog buttons, the twist.
    {"twist button 7", 2, {0, 0x23, 0xFF, 0xDF, 128}, 7, 1.0f, 1},
    {"twist has no button 5", 2, {0, 0x23, 0xFF, 0xBF, 128}, 5, 0.0f, 0},
    {"twist right", 2, {0, 0x23, 0xFF, 0xFF, 255}, 29, 1.0f, 2},
    {"twist analog button", 2, {0, 0x23, 0xFF, 0xFF, 128, 0, 255}, 23, 1.0f, 2},
};

inp_Controller* MakePad(int kind) {
  if (kind == 7) return new inp_AnalogPad(0, 0);
  if (kind == 4) return new inp_DigitalPad(0, 0);
  return new inp_Pad2(0, 0);
}

TEST(PadDevices, ParseTable) {
  const host::RunResult r = RunInput([] {
    for (const ParseCase& c : kParseCases) {
      inp_Controller* pad = MakePad(c.kind);
      evt_PadEvent event(0);
      std::memcpy(event.m_Data, c.data, sizeof c.data);
      EXPECT_EQ(pad->Parse(&event), 0) << c.name;
      EXPECT_NEAR(pad->Value(c.control), c.value, 1e-6) << c.name;
      EXPECT_EQ(pad->Kind(c.control), c.controlKind) << c.name;
      delete pad;
    }
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(PadDevices, PressedAndReleasedEdgesHoldUntilTheNextParse) {
  const host::RunResult r = RunInput([] {
    for (int kind : {7, 4}) {
      inp_Controller* pad = MakePad(kind);
      evt_PadEvent held(0), free(0), broken(0);
      held.m_Data[3] = 0xBF;  // button 5 (bit 14) held
      broken.m_Data[0] = 0xFF;
      int pressedFrames = 0;
      for (int frame = 0; frame < 3; ++frame) {
        pad->Parse(&held);
        pressedFrames += pad->Pressed(5);
        EXPECT_EQ(pad->Value(5), 1.0f);
        EXPECT_EQ(pad->Pressed(5), pad->Pressed(5)) << "asking again changes nothing";
      }
      EXPECT_EQ(pressedFrames, 1);
      // A snapshot with a bad status changes nothing.
      EXPECT_EQ(pad->Parse(&broken), 0xFF);
      EXPECT_EQ(pad->Value(5), 1.0f);
      pad->Parse(&free);
      EXPECT_EQ(pad->Released(5), 1);
      EXPECT_EQ(pad->AnyReleased(), 1);
      EXPECT_EQ(pad->Value(5), 0.0f);
      delete pad;
    }
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(PadDevices, Button8IsBitTwoOfTheFieldAndNoButtonFiresOnItsOwn) {
  const host::RunResult r = RunInput([] {
    inp_AnalogPad pad(0, 0);
    evt_PadEvent released(0);
    pad.Parse(&released);
    EXPECT_EQ(pad.Value(8), 0.0f);
    EXPECT_EQ(pad.AnyPressed(), 0) << "a pad with nothing held reports no press";
    evt_PadEvent held(0);
    held.m_Data[2] = 0xFD;  // bit 1
    pad.Parse(&held);
    EXPECT_EQ(pad.Pressed(8), 1);
    EXPECT_EQ(pad.Value(8), 1.0f);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(PadDevices, AnalogPadSetUpWithoutPressuresOrActuators) {
  const host::RunResult r = RunInput([] {
    host::pad::PadSpec plain;
    plain.pressure = false;
    plain.actuators = 0;
    host::pad::AttachPad(0, plain);
    ASSERT_TRUE(PadReady(0));
    EXPECT_EQ(host::pad::View(0).alignRequests, 0);
    EXPECT_FALSE(host::pad::View(0).pressureOn);
    host::pad::SetPressure(0, 6, 255);  // not reported outside pressure mode
    PadFrame(0);
    EXPECT_EQ(inp_PadManager::Get()->Value(0, 22), 0.0f);
    // Suppressed sends are zeros even after a motor value was set.
    inp_AnalogPad pad(1, 0);
    host::pad::AttachPad(1, 7);
    inp_PadManager::Get()->Update(1);  // opens port 1
    pad.SetMotor(1, 200);
    pad.SendActuators(1);
    EXPECT_EQ(host::pad::View(1).values[1], 0);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace

namespace {

// The analog and digital pads set their actuators up the same way: with motors, the
// alignment (actuator i in slot i) before the pad reports ready and the motor values
// sent once a frame; without, no alignment, and the digital pad sends nothing.
TEST(PadDevices, BothPadsAlignTheirActuatorsAndSendTheMotorValues) {
  struct Case {
    const char* name;
    int kind;
    int actuators;
    int sends;  // motor sends that reach the pad for one SendActuators
  };
  const Case cases[] = {
      {"analog pad with two motors", 7, 2, 1},
      {"digital pad with two motors", 4, 2, 1},
      {"analog pad without motors", 7, 0, 0},
      {"digital pad without motors", 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const host::RunResult r = RunInput([&c] {
      host::pad::PadSpec spec = host::pad::SpecOfKind(c.kind);
      spec.actuators = c.actuators;
      host::pad::AttachPad(0, spec);
      ASSERT_TRUE(PadReady(0));
      inp_PadManager* pads = inp_PadManager::Get();
      ASSERT_NE(pads->Device(0), nullptr);
      const host::pad::PadView before = host::pad::View(0);
      EXPECT_EQ(before.alignRequests, c.actuators > 0 ? 1 : 0);
      if (c.actuators > 0) {
        const u8 expected[6] = {0, 1, 0xFF, 0xFF, 0xFF, 0xFF};
        EXPECT_EQ(std::memcmp(before.align, expected, 6), 0);
      }
      pads->Device(0)->SetMotor(1, 180);
      pads->Device(0)->SetMotor(2, 99);  // no such motor: ignored
      pads->Device(0)->SendActuators(0);
      const host::pad::PadView after = host::pad::View(0);
      EXPECT_EQ(after.directSends - before.directSends, c.sends);
      if (c.sends) {
        EXPECT_EQ(after.values[1], c.actuators > 0 ? 180 : 0);
        EXPECT_EQ(after.values[2], 0);
      }
      pads->Device(0)->StopMotors();
      EXPECT_EQ(host::pad::View(0).values[1], 0);
    });
    EXPECT_EQ(r.status, 0) << r.text;
  }
}

}  // namespace
