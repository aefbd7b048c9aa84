// The GUI's input: the contested handler table, the mapping of pads, wheels, keys and the
// analog device on the top layer, and the input sink.
#include <gtest/gtest.h>

#include "core/system/Region.h"
#include "hud/gui/gui_Layer.h"
#include "hud/gui/gui_Widget.h"
#include "hud/gui/hud_InputSink.h"
#include "tests/hud/HudTestMachine.h"

namespace {

struct Probe : gui_Window {
  Probe(int x, int y) : gui_Window(x, y, 100, 10) {}
  void Draw(int) override {}
  int Activate() override { return ++presses; }
  void Move(int dx, int dy) override {
    moveX += dx;
    moveY += dy;
  }
  void Release(int, int) override { ++releases; }
  int presses = 0, releases = 0, moveX = 0, moveY = 0;
};

// A layer with a column of three windows, focus on the first.
struct Column {
  Column() : layer(gui_Layer::kOverlayFore), a(0, 0), b(0, 20), c(0, 40) {
    for (Probe* p : {&a, &b, &c}) layer.AddWidget(p);
    layer.SetFocus(&a);
  }
  ~Column() {
    for (Probe* p : {&a, &b, &c}) layer.RemoveWidget(p);
  }
  gui_Layer layer;
  Probe a, b, c;
};

evt_Handler Installed(int type) {
  evt_Handler table[9];
  evt_EventSystem::Get()->GetHandlers(table);
  return table[type];
}

}  // namespace

TEST(GuiInput, TheHandlerTableIsTheGuisWhileAnyLayerIsUp) {
  RunHudMachine([] {
    evt_Handler defaults[9];
    evt_EventSystem::Get()->GetHandlers(defaults);
    gui_Layer* first = new gui_Layer(gui_Layer::kOverlayFore);
    EXPECT_EQ(Installed(5), gui_Handlers[5]);
    gui_Layer* second = new gui_Layer(gui_Layer::kOverlayFore);
    EXPECT_EQ(gui_DialogStack::Top(), second);
    // Other code installs its own table while the layers are up: the next layer draw
    // takes the input back.
    evt_EventSystem::Get()->SetDefaultHandlers();
    first->Draw();
    EXPECT_EQ(Installed(5), gui_Handlers[5]);
    delete first;  // from the middle of the stack
    EXPECT_EQ(gui_DialogStack::Depth(), 1);
    EXPECT_EQ(Installed(5), gui_Handlers[5]);
    delete second;  // the last layer gives the defaults back
    EXPECT_EQ(Installed(5), defaults[5]);
    EXPECT_EQ(Installed(7), defaults[7]);
  });
}

TEST(GuiInput, PadsMoveFocusPressAndIgnoreStaleStateAfterALayerChange) {
  RunHudMachine([] {
    Column col;
    PadEvent(0, kCross);  // held when the layer came: only recorded
    PadEvent(0, 0);
    EXPECT_EQ(col.a.presses, 0);
    EXPECT_EQ(col.a.releases, 0) << "releasing the held Cross releases nothing";
    PadEvent(0, kDown);
    EXPECT_EQ(col.layer.Focus(), &col.b);
    PadEvent(0, 0);
    PadEvent(0, kCross);
    EXPECT_EQ(col.b.presses, 1);
    EXPECT_EQ(col.layer.Capture(), &col.b);
    PadEvent(0, kCross | kRight);  // captured: a step, not a focus move
    EXPECT_EQ(col.b.moveX, 1);
    PadEvent(0, 0);
    EXPECT_EQ(col.b.releases, 1);
    EXPECT_EQ(col.layer.Capture(), nullptr);
    PadEvent(1, kDown);  // not the GUI's pad port
    EXPECT_EQ(col.layer.Focus(), &col.b);
    PadEvent(0, kCircle);  // Circle does nothing outside region 2
    PadEvent(0, 0);
    EXPECT_EQ(col.b.presses, 1);
    g_Region = 2;
    PadEvent(0, kCircle);
    PadEvent(0, 0);
    EXPECT_EQ(col.b.presses, 2);
    EXPECT_EQ(col.b.releases, 2);
    g_Region = 0;
    // A new layer on top: the button held across the change is only recorded.
    PadEvent(0, kCross);
    EXPECT_EQ(col.b.presses, 3);
    {
      gui_Layer top(gui_Layer::kOverlayFore);
      PadEvent(0, kCross);
    }
    PadEvent(0, kCross);  // the stack changed again: recorded, no release
    EXPECT_EQ(col.b.releases, 2);
    PadEvent(0, 0);
    EXPECT_EQ(col.b.releases, 3);
  });
}

TEST(GuiInput, WheelsAnalogStickAndKeys) {
  RunHudMachine([] {
    Column col;
    WheelEvent(0, 0, 255);  // first event after the layer: recorded
    WheelEvent(0, 0x10, 255);
    EXPECT_EQ(col.layer.Focus(), &col.b);
    WheelEvent(0, 0, 0);  // hat to up
    EXPECT_EQ(col.layer.Focus(), &col.a);
    WheelEvent(0, 0, 2);  // up to right in one event: only right fires
    EXPECT_EQ(col.layer.Focus(), &col.b) << "right in a column: the nearest centre y";
    WheelEvent(0, 0x10000, 2);
    EXPECT_EQ(col.b.presses, 1);
    WheelEvent(0, 0, 2);
    EXPECT_EQ(col.b.releases, 1);
    WheelEvent(0, 0x40000, 2);  // a confirm button in region 2 only
    EXPECT_EQ(col.b.presses, 1);

    AnalogEvent(0, 500);  // the dead zone includes 500
    EXPECT_EQ(col.layer.Focus(), &col.b);
    AnalogEvent(0, 501);
    EXPECT_EQ(col.layer.Focus(), &col.c);
    AnalogEvent(0, 900);  // still deflected: no second move
    EXPECT_EQ(col.layer.Focus(), &col.c);
    AnalogEvent(0, 500);
    AnalogEvent(0, 501);
    EXPECT_EQ(col.layer.Focus(), &col.a);
    AnalogEvent(0, 0, 1);
    EXPECT_EQ(col.a.presses, 1);
    AnalogEvent(0, 0, 0);
    EXPECT_EQ(col.a.releases, 1);

    con_Console::Get()->SetState(3);
    KeyEvent(158, true);  // UPARROW: wraps to the last
    KeyEvent(158, false);
    EXPECT_EQ(col.layer.Focus(), &col.c);
    KeyEvent(133, true);  // RETURN: press, then release
    EXPECT_EQ(col.c.presses, 1);
    KeyEvent(133, false);
    EXPECT_EQ(col.c.releases, 1);
    col.layer.Press();
    KeyEvent(132, true);  // TAB steps the captured widget right
    EXPECT_EQ(col.c.moveX, 1);
    KeyEvent(132, false);  // any release clears the capture without a release call
    EXPECT_EQ(col.layer.Capture(), nullptr);
    EXPECT_EQ(col.c.releases, 1);
    con_Console::Get()->SetState(0);  // the console takes the keys
    KeyEvent(163, true);
    EXPECT_EQ(col.layer.Focus(), &col.c);
  });
}

TEST(GuiInput, AnInputSinkCountsOnlyNewPresses) {
  RunHudMachine([] {
    PadEvent(0, kCross);  // held before the sink
    hud_InputSink sink;
    PadEvent(0, kCross);
    EXPECT_EQ(sink.Pressed(), 0);
    PadEvent(0, 0);
    EXPECT_EQ(sink.Pressed(), 0) << "releasing every button is no press";
    PadEvent(0, kStart);
    EXPECT_EQ(sink.Pressed(), 1);
    sink.ClearPressed();
    WheelEvent(0, 0x20, 255);  // wheels count from their first event
    EXPECT_EQ(sink.Pressed(), 1);
    sink.ClearPressed();
    con_Console::Get()->SetState(3);
    KeyEvent('a', true);
    EXPECT_EQ(sink.Pressed(), 1);
  });
}
