/*
 * Runs the layer stack and each layer's focus bookkeeping. Every layer appends itself to one
 * process-wide vector, created on first use, and gui_DialogStack reads the last entry as the top.
 * Each layer holds four widget pointers it does not own (focus, capture, hovered, keyboard
 * target); Forget and the Remove overrides clear them before a widget leaves. Draw and MoveFocus
 * both rebuild one shared scratch list with Collect.
 */
#include "hud/gui/gui_Layer.h"

#include <algorithm>
#include <cstdlib>

#include "core/input/evt_Event.h"
#include "hud/gui/gui_Widget.h"

namespace {

std::vector<gui_Layer*>* s_pStack = nullptr;
// Reused by every draw and focus move: grows once, then is only emptied.
std::vector<gui_Widget*>* s_pScratch = nullptr;

std::vector<gui_Layer*>& Stack() {
  if (s_pStack == nullptr) s_pStack = new std::vector<gui_Layer*>;
  return *s_pStack;
}

std::vector<gui_Widget*>& Scratch() {
  if (s_pScratch == nullptr) s_pScratch = new std::vector<gui_Widget*>;
  return *s_pScratch;
}

}  // namespace

int gui_PadPort = 0;
int gui_WheelIndex = 0;
int gui_PointerMode = 0;

// Only the first layer installs the handler table. Marking input stale makes the next pad or wheel
// event only record buttons, so a button held while this layer appears does nothing.
gui_Layer::gui_Layer(int priority) : scn_Renderable(priority) {
  std::vector<gui_Layer*>& stack = Stack();
  stack.push_back(this);
  if (stack.size() == 1) evt_EventSystem::Get()->SetHandlers(gui_Handlers);
  gui_MarkInputStale();
}

gui_Layer::~gui_Layer() {
  std::vector<gui_Layer*>& stack = Stack();
  auto it = std::find(stack.begin(), stack.end(), this);
  if (it != stack.end()) stack.erase(it);
  if (stack.empty()) evt_EventSystem::Get()->SetDefaultHandlers();
  gui_MarkInputStale();
}

void gui_Layer::Forget(gui_Widget* widget) {
  if (m_pCapture == widget) m_pCapture = nullptr;
  if (m_pFocus == widget) m_pFocus = nullptr;
  if (m_pTextEntry == widget) m_pTextEntry = nullptr;
  if (m_pHovered == widget) m_pHovered = nullptr;
}

void gui_Layer::RemoveWidget(gui_Widget* widget) {
  Forget(widget);
  gui_Container::RemoveWidget(widget);
}

// Decision: a container removed from a layer below the top is handled exactly as on
// the top layer (its widgets are forgotten by that layer, then it is removed): each
// layer keeps its own focus, capture and keyboard target, so this is safe wherever the
// layer stands.
void gui_Layer::RemoveContainer(gui_Container* container) {
  std::vector<gui_Widget*> widgets;
  container->Collect(widgets);
  for (gui_Widget* widget : widgets) Forget(widget);
  gui_Container::RemoveContainer(container);
}

void gui_Layer::Draw() {
  std::vector<gui_Widget*>& widgets = Scratch();
  widgets.clear();
  Collect(widgets);
  if (gui_PointerMode) m_pHovered = nullptr;
  const gui_Widget* lit = gui_PointerMode ? m_pHovered : m_pFocus;
  for (gui_Widget* widget : widgets) {
    int state = gui_Widget::kNormal;
    if (m_pCapture != nullptr) {
      if (widget == m_pCapture) state = gui_Widget::kCaptured;
    } else if (widget == lit) {
      state = gui_Widget::kFocused;
    }
    widget->Draw(state);
  }
  evt_EventSystem::Get()->SetHandlers(gui_Handlers);
}

void gui_Layer::MoveFocus(Axis axis) {
  gui_PointerMode = 0;
  std::vector<gui_Widget*>& widgets = Scratch();
  widgets.clear();
  Collect(widgets);
  // With no focus, a move only picks the first enabled widget in collection order; if every widget
  // is disabled, nothing is focused.
  if (m_pFocus == nullptr) {
    for (gui_Widget* widget : widgets) {
      if (widget->Enabled()) {
        m_pFocus = widget;
        break;
      }
    }
    return;
  }
  const gui_Widget* f = m_pFocus;
  const bool vertical = axis == kUp || axis == kDown;
  auto gapOf = [&](const gui_Widget* c) {
    switch (axis) {
      case kUp: return f->Y() - c->Bottom();
      case kDown: return c->Y() - f->Bottom();
      case kLeft: return f->X() - c->Right();
      default: return c->X() - f->Right();
    }
  };
  auto distanceOf = [&](const gui_Widget* c) {
    return vertical ? std::abs(c->CentreX() - f->CentreX()) : std::abs(c->CentreY() - f->CentreY());
  };
  // 1000 is both the starting best and a bound: in the ahead pass a candidate with a gap above
  // 1000 is never chosen.
  int bestGap = 1000;
  int bestDistance = 1000;
  gui_Widget* best = nullptr;
  // pass: 0 same row only (left and right), 1 ahead, 2 wrap-around.
  auto run = [&](int pass) {
    for (gui_Widget* c : widgets) {
      if (!c->Enabled() || c == f) continue;
      const int gap = gapOf(c);
      if (pass == 0) {
        // A left or right move first tries widgets with exactly the focus's Y and height. Among
        // those the smallest non-negative gap wins, and because the test uses <=, the later widget
        // in collection order wins a tie.
        if (c->Y() != f->Y() || c->H() != f->H()) continue;
        if (gap >= 0 && gap <= bestGap) {
          bestGap = gap;
          best = c;
        }
        continue;
      }
      // In the ahead pass the gap runs from 0 to the best so far, and the smaller gap wins, then
      // the smaller centre offset, then the earlier widget. In the wrap pass any gap of 0 or less
      // qualifies and the most negative wins. Moving right from x 200..300, widgets at x 0 (gap
      // -300) and x 100 (gap -200) give the one at 0.
      if (pass == 1 ? (gap < 0 || gap > bestGap) : gap > 0) continue;
      const int distance = distanceOf(c);
      if (gap < bestGap || (gap == bestGap && distance < bestDistance)) {
        bestGap = gap;
        bestDistance = distance;
        best = c;
      }
    }
  };
  // The passes run in order and stop at the first that finds a candidate; up and down moves skip
  // the same-row pass.
  if (!vertical) run(0);
  if (best == nullptr) run(1);
  if (best == nullptr) run(2);
  if (best != nullptr) {
    m_pFocus = best;
    // A successful move also drops the keyboard target, so moving away from a text entry ends
    // typing into it.
    m_pTextEntry = nullptr;
  }
}

void gui_Layer::FocusUp() { MoveFocus(kUp); }
void gui_Layer::FocusDown() { MoveFocus(kDown); }
void gui_Layer::FocusLeft() { MoveFocus(kLeft); }
void gui_Layer::FocusRight() { MoveFocus(kRight); }

void gui_Layer::Press() {
  // A second press while one is held is ignored, so two confirm buttons pressed together count as
  // one press.
  if (m_pCapture != nullptr) return;
  m_pTextEntry = nullptr;
  if (gui_PointerMode == 0) {
    if (m_pFocus != nullptr) {
      m_pCapture = m_pFocus;
      m_pCapture->Press(-1, -1);
    }
  } else if (m_pHovered != nullptr) {
    m_pCapture = m_pHovered;
  }
}

void gui_Layer::Release() {
  if (m_pCapture == nullptr) return;
  gui_Widget* capture = m_pCapture;
  // The capture is cleared before the widget's Release runs, so that widget already sees the layer
  // uncaptured.
  m_pCapture = nullptr;
  capture->Release(-1, -1);
}

void gui_Layer::Direction(int dx, int dy) {
  // While a widget is captured, directions step it instead of moving focus; otherwise a diagonal
  // makes two focus moves, the vertical one first.
  if (m_pCapture != nullptr) {
    m_pCapture->Move(dx, dy);
    return;
  }
  if (dy < 0) FocusUp();
  if (dy > 0) FocusDown();
  if (dx < 0) FocusLeft();
  if (dx > 0) FocusRight();
}

gui_Layer* gui_DialogStack::Top() {
  std::vector<gui_Layer*>& stack = Stack();
  return stack.empty() ? nullptr : stack.back();
}

int gui_DialogStack::Depth() { return static_cast<int>(Stack().size()); }

gui_Layer* gui_DialogStack::At(int index) {
  std::vector<gui_Layer*>& stack = Stack();
  return index >= 0 && index < static_cast<int>(stack.size()) ? stack[static_cast<std::size_t>(index)] : nullptr;
}

void gui_DialogStack::SetTextEntry(gui_TextEntry* entry) {
  gui_Layer* top = Top();
  if (top == nullptr) return;
  // Clearing the target also clears the focus or capture held by the old entry, so that entry
  // keeps neither.
  if (entry == nullptr) {
    gui_TextEntry* current = top->TextEntry();
    if (current != nullptr) {
      if (top->Focus() == current) top->SetFocus(nullptr);
      if (top->Capture() == current) top->ClearCapture();
    }
  }
  top->SetTextEntryField(entry);
}

gui_TextEntry* gui_DialogStack::GetTextEntry() {
  gui_Layer* top = Top();
  return top != nullptr ? top->TextEntry() : nullptr;
}

// host: the previous machine's stack and scratch lay in its memory.
void gui_ForgetStack() {
  s_pStack = nullptr;
  s_pScratch = nullptr;
}
