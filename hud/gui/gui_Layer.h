// GUI layers and the dialog stack. While any layer exists the GUI owns the player's
// input: a layer is a widget container that is also a renderable (render layer
// OverlayFore, 27, for every layer of the game), keeps one focused widget, and turns pad,
// wheel, key, analog-stick and pointer events into focus moves and calls on its
// widgets. Layers stack up in gui_DialogStack; only the top layer receives input.
//
// The first layer made installs the GUI's handler table (gui_Handlers) in the event
// system, and the last one destroyed puts the defaults back, so the race's controls go
// dead while a dialog, menu, fade or screen is up. Every layer's Draw installs the GUI's
// table again, so a table installed by other code while a layer is up is replaced
// within a frame.
//
// Input mapping (the top layer's OnKey, OnPointer, OnAnalog, OnPadButtons and
// OnWheelButtons):
// - Pads: digital-button word, a 0 bit pressed: Up, Down, Left and Right move the focus
//   (or step a captured widget); Cross presses on its press and releases on its release;
//   in region 2 Circle does the same.
// - Wheels: button word, a 1 bit pressed (0x4 up, 0x10 down, 0x1 left, 0x2 right;
//   confirm 0x20 and 0x10000, and 0x40000 in region 2) and the hat (0 up, 2 right,
//   4 down, 6 left), acting when it comes to a position.
// - The analog device moves once per deflection beyond 500 either way.
// - After any layer is made or destroyed the next pad (wheel) event only records the
//   button state, so a button held across the change does nothing.
// All module state here is main-thread only.
#pragma once

#include <vector>

#include "core/input/evt_EventSystem.h"
#include "hud/gui/gui_Container.h"
#include "render/scene/scn_Renderable.h"

class gui_TextEntry;
class gui_Widget;

class gui_Layer : public gui_Container, public scn_Renderable {
 public:
  static constexpr int kOverlayFore = 27;

  // Joins the scene's draw list of that render layer and the top of the stack.
  explicit gui_Layer(int priority);
  // Leaves the stack wherever it stands; the widgets still in it are not deleted.
  ~gui_Layer() override;

  void RemoveWidget(gui_Widget* widget) override;
  // Forgets every widget the container collects, then removes it.
  void RemoveContainer(gui_Container* container) override;

  virtual void FocusUp();
  virtual void FocusDown();
  virtual void FocusLeft();
  virtual void FocusRight();
  virtual void Press();
  virtual void Release();
  virtual void OnKey(evt_Event* event);
  virtual void OnPointer(evt_Event* event);
  virtual void OnAnalog(evt_Event* event);
  virtual void OnPadButtons(int port, evt_Event* event);
  virtual void OnWheelButtons(int wheel, evt_Event* event);

  // Draws every widget (disabled ones too) in collection order, then installs
  // gui_Handlers again.
  void Draw() override;

  // Clears capture, focus, keyboard target and hovered wherever they are the widget.
  void Forget(gui_Widget* widget);

  gui_Widget* Focus() const { return m_pFocus; }
  gui_Widget* Capture() const { return m_pCapture; }
  gui_Widget* Hovered() const { return m_pHovered; }
  gui_TextEntry* TextEntry() const { return m_pTextEntry; }
  void SetFocus(gui_Widget* widget) { m_pFocus = widget; }
  void SetTextEntryField(gui_TextEntry* entry) { m_pTextEntry = entry; }
  void ClearCapture() { m_pCapture = nullptr; }

 protected:
  // A direction input: a step of the captured widget, or the focus move.
  void Direction(int dx, int dy);

 private:
  enum Axis { kUp, kDown, kLeft, kRight };
  void MoveFocus(Axis axis);

  gui_Widget* m_pHovered = nullptr;
  gui_Widget* m_pFocus = nullptr;
  gui_Widget* m_pCapture = nullptr;
  gui_TextEntry* m_pTextEntry = nullptr;
};

namespace gui_DialogStack {
// The last layer made (null when none).
gui_Layer* Top();
int Depth();
gui_Layer* At(int index);
// On the top layer: with null, a focus or capture equal to the current keyboard target
// is cleared first; then the keyboard target becomes entry.
void SetTextEntry(gui_TextEntry* entry);
gui_TextEntry* GetTextEntry();
}  // namespace gui_DialogStack

// The GUI's handler table: quit and frame time as the defaults; keys, pointer records
// and the analog device to the top layer; pads and wheels to the top layer when they
// are gui_PadPort's and gui_WheelIndex's (a layer without focus first focuses the first
// widget of its own list, enabled or not).
extern evt_Handler gui_Handlers[9];
// The pad port and the wheel whose events reach the GUI (0 or 1; any other value:
// none). The race's pause loop points them at the pausing player's device.
extern int gui_PadPort;
extern int gui_WheelIndex;
// 1 after pointer motion, 0 after any focus move.
extern int gui_PointerMode;

// host: forgets the previous machine's stack, scratch and input state. On the HUD's
// start-up list.
void gui_ForgetMachine();
// Sets both state-stale flags (every layer made or destroyed does).
void gui_MarkInputStale();
