// The in-game GUI's widgets: rectangles on the logical 512 x 512 screen (x to the right,
// y downwards) that hit-test a point, draw themselves in one of three states and react
// to press, move and release. A layer (gui_Layer) hands them its input.
//
// A press from a pad, wheel, key or analog device carries (-1, -1): there is no pointer
// position, and widgets skip their hit test for it.
//
// Only gui_Window (through the list menus' items) is in use in the race; the value
// widgets are complete, and nothing in the game creates them. Their look (Draw, and the
// text entry's Paint) is the deriving class's.
#pragma once

#include "core/text/str_WString.h"

class TextObject;
class evt_Event;

class gui_Widget {
 public:
  // Draw states.
  enum State { kNormal = 0, kFocused = 1, kCaptured = 2 };

  gui_Widget(int x, int y, int w, int h) : m_X(x), m_Y(y), m_W(w), m_H(h) {}
  gui_Widget(const gui_Widget&) = delete;
  gui_Widget& operator=(const gui_Widget&) = delete;
  virtual ~gui_Widget() = default;

  // x <= px < x + w and y <= py < y + h: the right and bottom edges are outside.
  virtual bool ContainsPoint(int px, int py) const;
  virtual void Draw(int state) = 0;
  virtual void Press(int px, int py) = 0;
  // A step (each of dx, dy -1, 0 or +1) while captured, or a pointer motion.
  virtual void Move(int dx, int dy) {}
  virtual void Release(int px, int py) {}

  int X() const { return m_X; }
  int Y() const { return m_Y; }
  int W() const { return m_W; }
  int H() const { return m_H; }
  int Right() const { return m_X + m_W; }
  int Bottom() const { return m_Y + m_H; }
  // Halves truncate toward zero.
  int CentreX() const { return m_X + m_W / 2; }
  int CentreY() const { return m_Y + m_H / 2; }
  int Enabled() const { return m_Enabled; }
  void SetEnabled(int enabled) { m_Enabled = enabled; }
  void SetRect(int x, int y, int w, int h) {
    m_X = x;
    m_Y = y;
    m_W = w;
    m_H = h;
  }
  void SetW(int w) { m_W = w; }

 protected:
  int m_X, m_Y, m_W, m_H;
  int m_Enabled = 1;  // 1: the widget can take the focus
};

// A widget that acts when pressed.
class gui_Window : public gui_Widget {
 public:
  gui_Window(int x, int y, int w, int h) : gui_Widget(x, y, w, h) {}
  // A real point outside the rectangle does nothing; (-1, -1) or a point inside
  // activates.
  void Press(int px, int py) override;
  virtual int Activate() = 0;
};

// Sets the current view's viewport to its rectangle when drawn (the whole screen when w
// <= 0). It never takes the focus.
class gui_ViewportWindow : public gui_Widget {
 public:
  gui_ViewportWindow() : gui_ViewportWindow(0, 0, 0, 0) {}
  gui_ViewportWindow(int x, int y, int w, int h);
  void Draw(int state) override;
  void Press(int px, int py) override {}
};

// Cycles through a list of texts (string-table ids resolved once, at construction).
class gui_OptionCycler : public gui_Window {
 public:
  gui_OptionCycler(const int* textIds, int count, int index, int x, int y, int w, int h);
  ~gui_OptionCycler() override;
  int Activate() override {
    Next();
    return 0;
  }
  virtual void OnChanged() {}
  // Fewer than two entries: nothing; otherwise one on (wrapping) and OnChanged.
  void Next();
  void Previous();
  int GetIndex() const { return m_Index; }
  // No notification, no range check.
  void SetIndex(int index) { m_Index = index; }
  int Count() const { return m_Count; }
  const wchar16* String(int i) const { return m_pStrings[i]; }

 private:
  const wchar16** m_pStrings;
  int m_Count;
  int m_Index;
};

// On and off: each activation flips the state and calls OnChanged.
class gui_Toggle : public gui_Window {
 public:
  gui_Toggle(int x, int y, int w, int h, int state) : gui_Window(x, y, w, h), m_State(state) {}
  int Activate() override;
  virtual void OnChanged() {}
  int GetState() const { return m_State; }

 private:
  int m_State;
};

class gui_RadioButton;

// The buttons of which one is selected; the first to join is selected.
class gui_RadioGroup {
 public:
  static constexpr int kMaxMembers = 32;
  gui_RadioGroup() = default;
  gui_RadioGroup(const gui_RadioGroup&) = delete;
  gui_RadioGroup& operator=(const gui_RadioGroup&) = delete;
  virtual ~gui_RadioGroup() = default;
  virtual void OnSelectionChanged() {}
  gui_RadioButton* GetSelected() const { return m_pSelected; }
  // No notification.
  void SetSelected(gui_RadioButton* button) { m_pSelected = button; }
  void SetNotifyAlways(int flag) { m_NotifyAlways = flag; }
  int NotifyAlways() const { return m_NotifyAlways; }
  int MemberCount() const { return m_Count; }

 private:
  friend class gui_RadioButton;
  void Join(gui_RadioButton* button);
  void Leave(gui_RadioButton* button);
  gui_RadioButton* m_Members[kMaxMembers] = {};
  int m_Count = 0;
  gui_RadioButton* m_pSelected = nullptr;
  int m_NotifyAlways = 0;
};

// Selects itself on release (not on press).
class gui_RadioButton : public gui_Widget {
 public:
  gui_RadioButton(gui_RadioGroup* group, int x, int y, int w, int h);
  ~gui_RadioButton() override;
  void Press(int px, int py) override {}
  void Release(int px, int py) override;
  bool IsSelected() const { return m_pGroup->GetSelected() == this; }

 private:
  gui_RadioGroup* m_pGroup;
};

// A knob moved inside the slider's rectangle while grabbed.
class gui_Slider : public gui_Widget {
 public:
  gui_Slider(int x, int y, int w, int h, int knobX, int knobY, int knobW, int knobH)
      : gui_Widget(x, y, w, h), m_KnobX(knobX), m_KnobY(knobY), m_KnobW(knobW), m_KnobH(knobH) {}
  // (-1, py): grabbed; otherwise grabbed exactly when the point lies on the knob.
  void Press(int px, int py) override;
  // Moves the knob, kept inside the slider, then OnMoved.
  void Move(int dx, int dy) override;
  virtual void OnMoved(int knobX, int knobY) {}
  int Grabbed() const { return m_Grabbed; }
  int KnobX() const { return m_KnobX; }
  int KnobY() const { return m_KnobY; }
  int TravelX() const { return m_W - m_KnobW; }
  int TravelY() const { return m_H - m_KnobH; }

 private:
  int m_Grabbed = 0;
  int m_KnobX, m_KnobY, m_KnobW, m_KnobH;
};

// A line of text typed at a cursor into the caller's buffer of capacity + 1
// characters. Pressing it makes it the top layer's keyboard target.
class gui_TextEntry : public gui_Widget {
 public:
  gui_TextEntry(wchar16* buffer, int capacity, TextObject* text, int x, int y, int w, int h)
      : gui_Widget(x, y, w, h), m_pBuffer(buffer), m_Capacity(capacity), m_pText(text) {}
  void Draw(int state) override;
  void Press(int px, int py) override;
  virtual void Paint(int hasKeyboard, int highlighted, int textX, int cursorX, int, int) = 0;
  virtual void OnChanged() {}
  virtual void OnEnter() {}
  // Nothing when the text is already capacity characters long.
  void Insert(wchar16 character);
  // A key event (type 2): edits, moves the cursor or the focus, or types a character.
  void OnKey(const evt_Event* event);
  int Length() const;
  int Cursor() const { return m_Cursor; }

 private:
  void Erase(int at);
  wchar16* m_pBuffer;
  int m_Capacity;
  TextObject* m_pText;
  int m_TextX = 0;
  int m_Cursor = 0;
};

// The translation of a key into a character for text entry: 0xFFFF for no character.
// Printable key codes (32 to 126, the keys that are their own character) give that
// character; named keys give none.
wchar16 gui_KeyToCharacter(int code);
