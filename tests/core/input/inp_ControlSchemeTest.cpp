#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/input/evt_Event.h"
#include "core/input/inp_AutoPadScheme.h"
#include "core/input/inp_NeutralScheme.h"
#include "core/input/inp_PadRawScheme.h"
#include "core/input/inp_PadScheme.h"
#include "core/input/inp_PadViewScheme.h"
#include "core/input/inp_SchemeHost.h"
#include "core/input/inp_WheelScheme.h"
#include "core/input/inp_WheelViewScheme.h"
#include "core/system/Region.h"
#include "core/system/sys_Application.h"
#include "platform/ee/eekernel.h"
#include "platform/lgdev/lgdev.h"
#include "tests/core/InputMachine.h"

namespace {

// The game's side as the schemes see it: the last control record and every call.
struct Record {
  int id = -1, mode = -1, flags = -1;
  float steering = 0, throttle = 0, brake = 0, sixth = 0;
};

class RecordingHost : public inp_SchemeHost {
 public:
  Record last;
  int records = 0;
  std::vector<std::string> calls;
  int canPause = 1;
  int held[2] = {};

  void SendControl(int id, int mode, float steering, float throttle, float brake, int flags, float sixth) override {
    last = Record{id, mode, flags, steering, throttle, brake, sixth};
    ++records;
  }
  void NextView(int p) override { calls.push_back("next_view " + std::to_string(p)); }
  void PreviousView(int p) override { calls.push_back("previous_view " + std::to_string(p)); }
  void AskNextCar(int p) override { calls.push_back("next_car " + std::to_string(p)); }
  void AskPreviousCar(int p) override { calls.push_back("previous_car " + std::to_string(p)); }
  void AskNextCarAlt(int p) override { calls.push_back("next_car_alt " + std::to_string(p)); }
  void AskPreviousCarAlt(int p) override { calls.push_back("previous_car_alt " + std::to_string(p)); }
  void SetHeldView(int p, int on) override {
    held[p] = on;
    calls.push_back("held " + std::to_string(p) + " " + std::to_string(on));
  }
  int IsHeldView(int p) override { return held[p]; }
  int CanPause() override { return canPause; }
  void PauseLoop(int p) override { calls.push_back("pause " + std::to_string(p)); }
  void PitRequestButton(int) override {}
  int HasPitBoard() override { return 0; }
  void PitBoardSelect() override {}
  void PitBoardDown() override {}
  void PitBoardUp() override {}
  void PitBoardRelease() override {}
};

// A bare application for the session-end word.
class TestApp : public sys_Application {
 public:
  TestApp() : sys_Application("test") {}
  void Run() override {}
};

// Runs body on a fresh input machine with a recording host installed and the region
// set; the region and the host are put back afterwards.
host::RunResult WithHost(int region, const std::function<void(RecordingHost&)>& body) {
  return RunInput([&] {
    RecordingHost host;
    inp_SchemeHost::Set(&host);
    const int savedRegion = g_Region;
    g_Region = region;
    body(host);
    g_Region = savedRegion;
    inp_SchemeHost::Set(nullptr);
  });
}

// One pad frame of port 0 after the input was changed.
void Frame() { PadFrame(0); }

constexpr u16 kButton5 = 0x4000;  // logical pad button 5
constexpr u16 kButton2 = 0x80;    // logical pad button 2
constexpr u16 kButton14 = 0x8;    // logical pad button 14 (pause)

TEST(ControlSchemes, PadLayoutsByTerminalIdAndRegion) {
  // Analog pad, region 0: button 5 is the first-choice throttle and flag 0x40; the
  // second stick is the analog fallback.
  host::RunResult r = WithHost(0, [](RecordingHost& host) {
    host::pad::AttachPad(0, 7);
    ASSERT_TRUE(PadReady(0));
    inp_PadScheme scheme(0);
    host::pad::SetButtons(0, kButton5);
    Frame();
    scheme.Update(9);
    EXPECT_EQ(host.last.id, 9);
    EXPECT_EQ(host.last.mode, 0);
    EXPECT_EQ(host.last.throttle, 1.0f);
    EXPECT_EQ(host.last.flags, 0x1044);
    host::pad::SetButtons(0, 0);
    host::pad::SetStick(0, 1, 64);  // second stick half up
    Frame();
    scheme.Update(9);
    EXPECT_NEAR(host.last.throttle, 0.5f, 0.01f);
    EXPECT_EQ(host.last.flags & (0x1000 | 0x40), 0);
  });
  EXPECT_EQ(r.status, 0) << r.text;

  // Analog pad, region 2: pressure curve on the first choice, which suppresses the
  // stick fallback even when the curve gives 0.
  r = WithHost(2, [](RecordingHost& host) {
    host::pad::AttachPad(0, 7);
    ASSERT_TRUE(PadReady(0));
    inp_PadScheme scheme(0);
    host::pad::SetStick(0, 1, 0);  // stick fully up: the fallback would give 1.0
    const struct {
      u8 pressure;
      float throttle;
    } cases[] = {{140, 0.5f}, {38, 0.0f}, {255, 1.0f}};
    for (const auto& c : cases) {
      host::pad::SetPressure(0, 6, c.pressure);  // control 22
      Frame();
      scheme.Update(1);
      EXPECT_NEAR(host.last.throttle, c.throttle, 0.01f) << int(c.pressure);
      EXPECT_EQ(host.last.flags & 0x1004, 0);
    }
  });
  EXPECT_EQ(r.status, 0) << r.text;

  // Digital pad: every control digital; the auto scheme binds only the pit board.
  r = WithHost(0, [](RecordingHost& host) {
    host::pad::AttachPad(0, 4);
    ASSERT_TRUE(PadReady(0));
    inp_PadScheme pad(0);
    inp_AutoPadScheme autoPad(0);
    Frame();
    pad.Update(3);
    EXPECT_EQ(host.last.flags, 0x3C00);
    EXPECT_EQ(host.last.sixth, 0.0f);
    host::pad::SetButtons(0, kButton2);
    Frame();
    pad.Update(3);
    EXPECT_EQ(host.last.steering, -1.0f);
    EXPECT_EQ(host.last.flags, 0x3C01);
    host::pad::SetButtons(0, kButton5);
    Frame();
    pad.Update(3);
    EXPECT_EQ(host.last.throttle, 1.0f);
    EXPECT_EQ(host.last.flags, 0x3C44);
    autoPad.Update(3);
    EXPECT_EQ(host.last.mode, 2);
    EXPECT_EQ(host.last.steering, 0.0f);
    EXPECT_EQ(host.last.throttle, 0.0f);
    EXPECT_EQ(host.last.brake, 0.0f);
    EXPECT_EQ(host.last.flags, 0x3C00);
  });
  EXPECT_EQ(r.status, 0) << r.text;

  // Twist pad: nothing bound, the record is neutral.
  r = WithHost(0, [](RecordingHost& host) {
    host::pad::AttachPad(0, 2);
    PadReady(0);
    inp_PadScheme scheme(0);
    Frame();
    scheme.Update(4);
    EXPECT_EQ(host.last.flags, 0);
    EXPECT_EQ(host.last.steering, 0.0f);
    EXPECT_EQ(host.last.throttle, 0.0f);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(ControlSchemes, APadChangingTypeIsLaidOutAgainBeforeItIsRead) {
  const host::RunResult r = WithHost(0, [](RecordingHost& host) {
    host::pad::AttachPad(0, 7);
    ASSERT_TRUE(PadReady(0));
    inp_PadScheme scheme(0);
    EXPECT_EQ(scheme.Binding(0).Control(), 28);
    host::pad::RemovePad(0);
    host::pad::AttachPad(0, 4);
    for (int i = 0; i < 40 && inp_PadManager::Get()->DeviceType(0) != 4; ++i) Frame();
    ASSERT_EQ(inp_PadManager::Get()->DeviceType(0), 4);
    host::pad::SetButtons(0, kButton2);
    for (int ready = 0, i = 0; ready < 2 && i < 40; ++i) ready += PadFrame(0);
    scheme.Update(0);
    EXPECT_EQ(scheme.LayoutType(), 4);
    EXPECT_EQ(scheme.Binding(0).Control(), 2);
    EXPECT_EQ(host.last.steering, -1.0f);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(ControlSchemes, Type17WheelPedalsAndTheBrakesEightyPercentTravel) {
  const host::RunResult r = WithHost(0, [](RecordingHost& host) {
    inp_WheelManager* wheels = inp_WheelManager::Get();
    const int device = host::lgdev::AttachDevice(17, 2);
    for (int i = 0; i < 4 && wheels->WheelCount() == 0; ++i) {
      wheels->Update(0);
      lgDevSync(LGDEV_SYNC_WAIT);
    }
    inp_WheelScheme scheme(0, 0);
    EXPECT_EQ(scheme.LayoutType(), 17);
    const struct {
      u8 pedal;
      float throttle, brake;
      int button10;
    } cases[] = {{0, 1.0f, 0.0f, 0x40}, {230, 0.0f, 1.0f, 0}, {229, 0.0f, 0.995f, 0}};
    for (const auto& c : cases) {
      host::lgdev::SetRecordByte(device, 2, c.pedal);
      // A snapshot queues a read and the ring serves it; the completed read is copied
      // at the next service, and the snapshot after that carries it.
      for (int i = 0; i < 2; ++i) {
        delete wheels->MakeSnapshot(0);
        wheels->ServiceRing();
      }
      evt_Event* event = wheels->MakeSnapshot(0);
      wheels->Parse(0, event);
      delete event;
      scheme.Update(5);
      EXPECT_EQ(host.last.mode, 1);
      EXPECT_NEAR(host.last.throttle, c.throttle, 1e-6f) << int(c.pedal);
      EXPECT_NEAR(host.last.brake, c.brake, 0.001f) << int(c.pedal);
      EXPECT_EQ(host.last.flags & 0x40, c.button10) << int(c.pedal);
    }
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(ControlSchemes, PauseViewsAndTheRawSchemeAct) {
  const host::RunResult r = WithHost(0, [](RecordingHost& host) {
    TestApp app;
    host::pad::AttachPad(0, 7);
    ASSERT_TRUE(PadReady(0));
    inp_PadScheme scheme(0);
    // Pause only when the client allows it, and never once the session is ending.
    host::pad::SetButtons(0, kButton14);
    Frame();
    scheme.Update(0);
    EXPECT_EQ(host.calls, std::vector<std::string>{"pause 0"});
    host.calls.clear();
    host::pad::SetButtons(0, 0);
    Frame();
    app.SetQuit(1);
    host::pad::SetButtons(0, kButton14);
    Frame();
    scheme.Update(0);
    EXPECT_TRUE(host.calls.empty());
    app.SetQuit(0);

    // The view scheme: button 4 next view, button 0 next car.
    inp_PadViewScheme view(0);
    host::pad::SetButtons(0, 0x1000 | 0x10);
    Frame();
    view.Update(0);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"next_view 0", "next_car 0"}));
    EXPECT_EQ(host.records, 2) << "a view scheme sends no record";

    // The neutral scheme sends zeros; the raw scheme ends the session on a release.
    inp_NeutralScheme neutral(0);
    neutral.Update(7);
    EXPECT_EQ(host.last.id, 7);
    EXPECT_EQ(host.last.flags, 0);
    inp_PadRawScheme raw(0);
    host::pad::SetButtons(0, 0);
    Frame();
    raw.Update(0);
    EXPECT_EQ(app.Quit(), 1) << "releasing the view buttons ends it";
    app.SetQuit(0);
    host::pad::SetButtons(0, kButton2);
    Frame();
    raw.Update(0);
    EXPECT_EQ(app.Quit(), 0) << "a press does not end it";
    host::pad::SetButtons(0, 0);
    Frame();
    raw.Update(0);
    EXPECT_EQ(app.Quit(), 1);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
