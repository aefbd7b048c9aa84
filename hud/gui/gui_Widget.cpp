/*
 * Gives the widget types their hit testing, their press and release handling, and the state each
 * keeps. Device presses arrive as (-1, -1) and skip the hit test, while pointer presses must land
 * inside the rectangle or the knob. Text entries call gui_DialogStack to become the top layer's
 * keyboard target and to move its focus, and radio buttons stay in their group for their whole
 * lifetime.
 */
#include "hud/gui/gui_Widget.h"

#include "core/console/con_Bindings.h"
#include "core/input/evt_Event.h"
#include "core/text/loc_StringTable.h"
#include "hud/gui/gui_Layer.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/text/TextObject.h"

bool gui_Widget::ContainsPoint(int px, int py) const {
  return m_X <= px && px < m_X + m_W && m_Y <= py && py < m_Y + m_H;
}

void gui_Window::Press(int px, int py) {
  if (!(px == -1 && py == -1) && !ContainsPoint(px, py)) return;
  Activate();
}

// Disabled from the start, so MoveFocus never picks it, though a pad's default focus can still
// land on it as the first widget.
gui_ViewportWindow::gui_ViewportWindow(int x, int y, int w, int h) : gui_Widget(x, y, w, h) { m_Enabled = 0; }

void gui_ViewportWindow::Draw(int state) {
  gfx_View* view = gfx_RenderQueue::GetCurrentView();
  if (view == nullptr) return;
  if (m_W <= 0) {
    view->SetViewport(0, 0, 512, 512);
  } else {
    view->SetViewport(m_X, m_Y, m_W, m_H);
  }
}

gui_OptionCycler::gui_OptionCycler(const int* textIds, int count, int index, int x, int y, int w, int h)
    : gui_Window(x, y, w, h), m_Count(count < 0 ? 0 : count), m_Index(index) {
  // A negative count becomes 0, and the array always gets at least one slot.
  m_pStrings = new const wchar16*[static_cast<unsigned>(m_Count > 0 ? m_Count : 1)];
  for (int i = 0; i < m_Count; ++i) m_pStrings[i] = loc_StringTable::Get()->GetString(textIds[i]);
}

gui_OptionCycler::~gui_OptionCycler() { delete[] m_pStrings; }

void gui_OptionCycler::Next() {
  if (m_Count < 2) return;
  // Wraps at both ends: with 3 entries, Next from 2 gives 0 and Previous from 0 gives 2.
  if (++m_Index >= m_Count) m_Index = 0;
  OnChanged();
}

void gui_OptionCycler::Previous() {
  if (m_Count < 2) return;
  if (--m_Index < 0) m_Index = m_Count - 1;
  OnChanged();
}

int gui_Toggle::Activate() {
  m_State ^= 1;
  OnChanged();
  return 0;
}

void gui_RadioGroup::Join(gui_RadioButton* button) {
  if (m_Count < kMaxMembers) m_Members[m_Count++] = button;
  if (m_pSelected == nullptr) m_pSelected = button;
}

void gui_RadioGroup::Leave(gui_RadioButton* button) {
  int kept = 0;
  for (int i = 0; i < m_Count; ++i) {
    if (m_Members[i] != button) m_Members[kept++] = m_Members[i];
  }
  m_Count = kept;
  // The remaining members keep their order. If the selected button leaves, the first remaining
  // member is selected without notification, or none.
  if (m_pSelected == button) m_pSelected = m_Count > 0 ? m_Members[0] : nullptr;
}

gui_RadioButton::gui_RadioButton(gui_RadioGroup* group, int x, int y, int w, int h)
    : gui_Widget(x, y, w, h), m_pGroup(group) {
  m_pGroup->Join(this);
}

gui_RadioButton::~gui_RadioButton() { m_pGroup->Leave(this); }

void gui_RadioButton::Release(int px, int py) {
  if (!(px == -1 && py == -1) && !ContainsPoint(px, py)) return;
  // Only a change of selection notifies, unless NotifyAlways is set; then releasing the selected
  // button notifies again.
  if (m_pGroup->GetSelected() != this) {
    m_pGroup->SetSelected(this);
    m_pGroup->OnSelectionChanged();
  } else if (m_pGroup->NotifyAlways()) {
    m_pGroup->OnSelectionChanged();
  }
}

void gui_Slider::Press(int px, int py) {
  if (px == -1) {
    m_Grabbed = 1;
    return;
  }
  const int rx = px - m_X, ry = py - m_Y;
  // The point is taken relative to the slider's origin and tested against the knob, whose right
  // and bottom edges are outside.
  m_Grabbed = m_KnobX <= rx && rx < m_KnobX + m_KnobW && m_KnobY <= ry && ry < m_KnobY + m_KnobH;
}

void gui_Slider::Move(int dx, int dy) {
  if (!m_Grabbed) return;
  int x = m_KnobX + dx;
  if (x < 0) x = 0;
  // Each axis is clamped to 0..size minus knob. With a width of 100 and a knob of 20 at 75, dx +10
  // gives 85, clamped to 80. OnMoved runs even when the knob stays put.
  if (x + m_KnobW > m_W) x = m_W - m_KnobW;
  int y = m_KnobY + dy;
  if (y < 0) y = 0;
  if (y + m_KnobH > m_H) y = m_H - m_KnobH;
  m_KnobX = x;
  m_KnobY = y;
  OnMoved(m_KnobX, m_KnobY);
}

int gui_TextEntry::Length() const {
  int n = 0;
  while (m_pBuffer[n] != 0) ++n;
  return n;
}

void gui_TextEntry::Press(int px, int py) {
  // There is no hit test: any press takes the keyboard and puts the cursor at the end.
  gui_DialogStack::SetTextEntry(this);
  m_Cursor = Length();
}

void gui_TextEntry::Draw(int state) {
  const int hasKeyboard = gui_DialogStack::GetTextEntry() == this ? 1 : 0;
  int cursorX = m_TextX;
  for (int i = 0; i < m_Cursor && m_pBuffer[i] != 0; ++i) {
    cursorX += static_cast<int>(m_pText->GetCharWidth(m_pBuffer[i]) + m_pText->GetSpacing() * m_pText->GetScale());
  }
  Paint(hasKeyboard, hasKeyboard || state != 0, m_TextX, cursorX, 0, 0);
}

void gui_TextEntry::Insert(wchar16 character) {
  const int length = Length();
  if (length >= m_Capacity) return;
  // Shifts from the terminator down to the cursor: "ab" with the cursor at 1 and 'x' gives "axb"
  // with the cursor at 2. The length < capacity check keeps the terminator inside the buffer.
  for (int i = length; i >= m_Cursor; --i) m_pBuffer[i + 1] = m_pBuffer[i];
  m_pBuffer[m_Cursor++] = character;
  OnChanged();
}

void gui_TextEntry::Erase(int at) {
  for (int i = at; m_pBuffer[i] != 0; ++i) m_pBuffer[i] = m_pBuffer[i + 1];
}

void gui_TextEntry::OnKey(const evt_Event* event) {
  const con_KeyRecord& record = static_cast<const evt_KeyEvent*>(event)->m_Record;
  if ((record.flags & 0x80) == 0) return;
  const int code = static_cast<u8>(record.key);
  const int length = Length();
  switch (code) {
    case 131:  // BACKSPACE
      if (m_Cursor > 0) {
        Erase(m_Cursor - 1);
        --m_Cursor;
        OnChanged();
      }
      break;
    case 133:  // RETURN
      // The target is cleared before OnEnter runs, which also drops focus and capture from this
      // entry.
      gui_DialogStack::SetTextEntry(nullptr);
      OnEnter();
      break;
    case 134:  // SPACE
      Insert(0x20);
      break;
    case 157:  // HOME
      m_Cursor = 0;
      break;
    case 158:  // UPARROW
      // A successful focus move also clears the layer's keyboard target.
      if (gui_Layer* top = gui_DialogStack::Top()) top->FocusUp();
      break;
    case 160:  // LEFTARROW
      if (m_Cursor > 0) --m_Cursor;
      break;
    case 161:  // RIGHTARROW
      if (m_Cursor < length) ++m_Cursor;
      break;
    case 162:  // END
      m_Cursor = length;
      break;
    case 163:  // DOWNARROW
      if (gui_Layer* top = gui_DialogStack::Top()) top->FocusDown();
      break;
    case 166:  // DEL
      if (m_Cursor < length) {
        Erase(m_Cursor);
        OnChanged();
      }
      break;
    default: {
      // The key is read as a signed byte, so codes 128 to 255 become negative and give no
      // character; 97 gives 'a'.
      const wchar16 character = gui_KeyToCharacter(static_cast<s8>(record.key));
      if (character != 0xFFFF) Insert(character);
      break;
    }
  }
}

wchar16 gui_KeyToCharacter(int code) {
  if (code >= 32 && code <= 126) return static_cast<wchar16>(code);
  return 0xFFFF;
}
