// The top layer's input mapping and the GUI's handler table.
#include <cstring>

#include "core/console/con_Console.h"
#include "core/input/evt_Event.h"
#include "core/system/Region.h"
#include "hud/gui/gui_Layer.h"
#include "hud/gui/gui_Widget.h"

namespace {

// Pad buttons (a 0 bit is held).
constexpr u16 kPadUp = 0x0010;
constexpr u16 kPadRight = 0x0020;
constexpr u16 kPadDown = 0x0040;
constexpr u16 kPadLeft = 0x0080;
constexpr u16 kPadCircle = 0x2000;
constexpr u16 kPadCross = 0x4000;
// Wheel buttons (a 1 bit is held) and hat positions.
constexpr u32 kWheelLeft = 0x1;
constexpr u32 kWheelRight = 0x2;
constexpr u32 kWheelUp = 0x4;
constexpr u32 kWheelDown = 0x10;

// Set by gui_MarkInputStale and cleared by the next pad or wheel event, which then only records
// buttons. One flag serves both ports, and another serves both wheels.
int s_PadStale = 0;
int s_WheelStale = 0;
// 0xFFFF means every button is up, since pads report a held button as a 0 bit.
u16 s_PreviousPad[2] = {0xFFFF, 0xFFFF};
u32 s_PreviousWheel[2] = {0, 0};
int s_PreviousHat[2] = {0, 0};
int s_PreviousStick[2] = {0, 0};
s32 s_PreviousAnalog[32] = {};

void OnKeyEvent(evt_Event* event) {
  if (gui_Layer* top = gui_DialogStack::Top()) top->OnKey(event);
}
void OnPointerEvent(evt_Event* event) {
  if (gui_Layer* top = gui_DialogStack::Top()) top->OnPointer(event);
}
void OnAnalogEvent(evt_Event* event) {
  if (gui_Layer* top = gui_DialogStack::Top()) top->OnAnalog(event);
}

// A layer without focus first focuses the first widget of its own list.
void DefaultFocus(gui_Layer* top) {
  // The first widget is taken even when it is disabled, and widgets in child containers are never
  // the default.
  if (top->Focus() == nullptr && !top->Widgets().empty()) top->SetFocus(top->Widgets().front());
}

void OnPad(int port, evt_Event* event) {
  // Events from other ports are dropped here, so they never update that port's recorded buttons.
  if (gui_PadPort != port) return;
  gui_Layer* top = gui_DialogStack::Top();
  if (top == nullptr) return;
  DefaultFocus(top);
  top->OnPadButtons(port, event);
}
void OnPad0(evt_Event* event) { OnPad(0, event); }
void OnPad1(evt_Event* event) { OnPad(1, event); }

void OnWheel(int wheel, evt_Event* event) {
  if (gui_WheelIndex != wheel) return;
  gui_Layer* top = gui_DialogStack::Top();
  if (top == nullptr) return;
  DefaultFocus(top);
  top->OnWheelButtons(wheel, event);
}
void OnWheel0(evt_Event* event) { OnWheel(0, event); }
void OnWheel1(evt_Event* event) { OnWheel(1, event); }

u32 WheelButtons(const evt_Event* event) {
  const u8* d = static_cast<const evt_WheelEvent*>(event)->m_Data;
  return static_cast<u32>(d[12]) | static_cast<u32>(d[13]) << 8 | static_cast<u32>(d[14]) << 16 |
         static_cast<u32>(d[15]) << 24;
}

}  // namespace

// gui_Layer.cpp: the stack and the scratch.
void gui_ForgetStack();

evt_Handler gui_Handlers[9] = {evt_OnQuit,     evt_OnFrameTime, OnKeyEvent, OnPointerEvent, OnAnalogEvent,
                               OnPad0,         OnPad1,          OnWheel0,   OnWheel1};

void gui_MarkInputStale() {
  s_PadStale = 1;
  s_WheelStale = 1;
}

void gui_Layer::OnKey(evt_Event* event) {
  // With the console in state 0, every key goes to the console handler and the layer does nothing,
  // not even the capture clearing below.
  if (con_Console::Get()->State() == 0) {
    evt_OnConsoleKey(event);
    return;
  }
  // A keyboard target takes every key, arrows included, before the layer's own mapping.
  if (m_pTextEntry != nullptr) {
    m_pTextEntry->OnKey(event);
    return;
  }
  const con_KeyRecord& record = static_cast<evt_KeyEvent*>(event)->m_Record;
  const bool pressed = (record.flags & 0x80) != 0;
  switch (static_cast<u8>(record.key)) {
    case 132:  // TAB
    case 161:  // RIGHTARROW
      if (pressed) Direction(1, 0);
      break;
    case 158:  // UPARROW
    case 159:  // PGUP
      if (pressed) Direction(0, -1);
      break;
    case 160:  // LEFTARROW
      if (pressed) Direction(-1, 0);
      break;
    case 163:  // DOWNARROW
    case 164:  // PGDN
      if (pressed) Direction(0, 1);
      break;
    case 133:  // RETURN
    case 134:  // SPACE
      if (pressed) {
        Press();
      } else {
        Release();
      }
      break;
    case 157:  // HOME
    case 162:  // END
      break;
    default:
      evt_OnConsoleKey(event);
      break;
  }
  // Any key release drops the capture. Only return and space have already run the widget's Release
  // above.
  if (!pressed) m_pCapture = nullptr;
}

void gui_Layer::OnPointer(evt_Event* event) {
  const con_MouseRecord& record = static_cast<evt_MouseEvent*>(event)->m_Record;
  // mend: the count comes with the event; records past the 64 the record holds are not
  // read.
  int count = record.count;
  // The count is clamped to 0..kMaxEntries, so a negative count reads nothing and a larger one
  // reads only the entries the record holds.
  if (count < 0) count = 0;
  if (count > con_MouseRecord::kMaxEntries) count = con_MouseRecord::kMaxEntries;
  for (int i = 0; i < count; ++i) {
    const con_MouseRecord::Entry& e = record.entries[i];
    switch (e.kind) {
      case 1:
        gui_PointerMode = 1;
        // Kinds 1 and 2 step the captured widget by the entry's value along x or along y; without
        // a capture they only switch to pointer mode.
        if (m_pCapture != nullptr) m_pCapture->Move(e.a, 0);
        break;
      case 2:
        gui_PointerMode = 1;
        if (m_pCapture != nullptr) m_pCapture->Move(0, e.a);
        break;
      case 3:
      case 4:
      case 5:
        // Kinds 3 to 5 act alike: bit 0x80 set presses, clear releases.
        if (e.a & 0x80) {
          Press();
        } else {
          Release();
        }
        break;
      default:
        break;
    }
  }
}

void gui_Layer::OnAnalog(evt_Event* event) {
  const con_JoystickRecord& record = static_cast<evt_JoystickEvent*>(event)->m_Record;
  auto direction = [](s32 v) { return v < -500 ? -1 : (v > 500 ? 1 : 0); };
  const int dx = direction(record.x);
  // Focus moves only when the zone changes. If x goes 0, 800, 900, 100, -600, focus moves right at
  // 800, does nothing at 900 or 100, and moves left at -600. A captured widget is not stepped.
  if (dx != s_PreviousStick[0]) {
    if (dx < 0) FocusLeft();
    if (dx > 0) FocusRight();
    s_PreviousStick[0] = dx;
  }
  const int dy = direction(record.y);
  if (dy != s_PreviousStick[1]) {
    if (dy < 0) FocusUp();
    if (dy > 0) FocusDown();
    s_PreviousStick[1] = dy;
  }
  // Any change in a button's value counts: a change from 0 presses, a change from any other value
  // releases.
  for (int i = 0; i < 32; ++i) {
    if (record.buttons[i] == s_PreviousAnalog[i]) continue;
    if (s_PreviousAnalog[i] == 0) {
      Press();
    } else {
      Release();
    }
    s_PreviousAnalog[i] = record.buttons[i];
  }
}

void gui_Layer::OnPadButtons(int port, evt_Event* event) {
  const int p = port & 1;
  const u16 word = static_cast<evt_PadEvent*>(event)->Buttons();
  // A stale event skips every action but still stores the word, so the next event compares against
  // it.
  if (!s_PadStale) {
    const u16 changed = static_cast<u16>(word ^ s_PreviousPad[p]);
    // Pressed means changed and now 0. With a previous word of 0xFFFF and a word of 0xBFFF, only
    // 0x4000 changes and it is now 0, so Cross presses.
    auto pressed = [&](u16 bit) { return (changed & bit) != 0 && (word & bit) == 0; };
    auto released = [&](u16 bit) { return (changed & bit) != 0 && (word & bit) != 0; };
    if (pressed(kPadUp)) Direction(0, -1);
    if (pressed(kPadDown)) Direction(0, 1);
    if (pressed(kPadLeft)) Direction(-1, 0);
    if (pressed(kPadRight)) Direction(1, 0);
    // In region 2, Circle and Cross both confirm; pressing both at once gives one press, since
    // Press ignores a second one while captured.
    if (g_Region == 2) {
      if (pressed(kPadCircle)) Press();
      if (released(kPadCircle)) Release();
    }
    if (pressed(kPadCross)) Press();
    if (released(kPadCross)) Release();
  }
  s_PadStale = 0;
  s_PreviousPad[p] = word;
}

void gui_Layer::OnWheelButtons(int wheel, evt_Event* event) {
  const int w = wheel & 1;
  const u32 word = WheelButtons(event);
  const int hat = static_cast<const evt_WheelEvent*>(event)->m_Data[9];
  if (!s_WheelStale) {
    // Wheel buttons are active high, unlike pads: a button counts as set when it changed and is
    // now 1.
    const u32 changed = word ^ s_PreviousWheel[w];
    auto set = [&](u32 bits) { return (changed & bits & word) != 0; };
    auto cleared = [&](u32 bits) { return (changed & bits & ~word) != 0; };
    // The hat acts only on arriving at a position; holding it there does nothing more.
    auto hatTo = [&](int position) { return hat == position && s_PreviousHat[w] != position; };
    if (set(kWheelUp) || hatTo(0)) Direction(0, -1);
    if (set(kWheelDown) || hatTo(4)) Direction(0, 1);
    if (set(kWheelLeft) || hatTo(6)) Direction(-1, 0);
    if (set(kWheelRight) || hatTo(2)) Direction(1, 0);
    // All confirm bits share one mask, so several pressed in one event give a single Press, and
    // releasing any of them releases.
    const u32 confirm = 0x20u | 0x10000u | (g_Region == 2 ? 0x40000u : 0u);
    if (set(confirm)) Press();
    if (cleared(confirm)) Release();
  }
  s_WheelStale = 0;
  s_PreviousWheel[w] = word;
  s_PreviousHat[w] = hat;
}

// Every value goes back to its static initial value, so a new machine starts as at program start.
void gui_ForgetMachine() {
  gui_ForgetStack();
  gui_PadPort = 0;
  gui_WheelIndex = 0;
  gui_PointerMode = 0;
  s_PadStale = 0;
  s_WheelStale = 0;
  s_PreviousPad[0] = s_PreviousPad[1] = 0xFFFF;
  s_PreviousWheel[0] = s_PreviousWheel[1] = 0;
  s_PreviousHat[0] = s_PreviousHat[1] = 0;
  s_PreviousStick[0] = s_PreviousStick[1] = 0;
  std::memset(s_PreviousAnalog, 0, sizeof s_PreviousAnalog);
}
