// The GUI's widgets, containers and a layer's focus moves.
#include <gtest/gtest.h>

#include <vector>

#include "hud/gui/gui_Container.h"
#include "hud/gui/gui_Layer.h"
#include "hud/gui/gui_Widget.h"
#include "render/text/Font.h"
#include "render/text/TextObject.h"
#include "tests/hud/HudTestMachine.h"

namespace {

// A window that records the state of its last draw and counts activations.
struct Probe : gui_Window {
  Probe(int x, int y, int w, int h) : gui_Window(x, y, w, h) {}
  void Draw(int state) override { lastState = state; }
  int Activate() override { return ++activations; }
  int activations = 0;
  int lastState = -1;
};

// An option cycler over the given ids that counts change notices.
struct Cycler : gui_OptionCycler {
  Cycler(const int* ids, int count, int index) : gui_OptionCycler(ids, count, index, 0, 0, 10, 10) {}
  void Draw(int) override {}
  void OnChanged() override { ++changes; }
  int changes = 0;
};

// A radio group that counts selection-change notices.
struct Group : gui_RadioGroup {
  void OnSelectionChanged() override { ++changes; }
  int changes = 0;
};

struct Radio : gui_RadioButton {
  Radio(gui_RadioGroup* g) : gui_RadioButton(g, 0, 0, 10, 10) {}
  void Draw(int) override {}
};

struct Knob : gui_Slider {
  Knob() : gui_Slider(0, 0, 100, 20, 0, 0, 10, 20) {}
  void Draw(int) override {}
};

// A text entry that counts edits and enters, and notes whether the dialog stack's text entry was
// still this one when OnEnter ran.
struct Entry : gui_TextEntry {
  Entry(wchar16* buffer, int capacity, TextObject* text) : gui_TextEntry(buffer, capacity, text, 0, 0, 100, 10) {}
  void Paint(int, int, int, int, int, int) override {}
  void OnChanged() override { ++changes; }
  void OnEnter() override { enteredWithKeyboard = gui_DialogStack::GetTextEntry() == this; ++enters; }
  int changes = 0;
  int enters = 0;
  bool enteredWithKeyboard = true;
};

std::u16string Text(const wchar16* s) { return std::u16string(s); }

}  // namespace

TEST(GuiWidgets, WindowsRadioButtonsRangesAndSliders) {
  RunHudMachine([] {
    Probe window(0, 0, 10, 10);
    // A window covers x to x+w-1, so a 10-wide window at 0 holds 9 but not 10.
    EXPECT_TRUE(window.ContainsPoint(9, 9));
    EXPECT_FALSE(window.ContainsPoint(10, 0));
    window.Press(20, 5);
    EXPECT_EQ(window.activations, 0) << "a real point outside does nothing";
    // (-1,-1) stands for a press with no pointer position, so the hit test is skipped and even a
    // zero-size window activates.
    Probe empty(5, 5, 0, 0);
    empty.Press(-1, -1);
    EXPECT_EQ(empty.activations, 1) << "no pointer position: activates even when empty";

    const int ids[3] = {1, 2, 3};
    // With one option, Next and Previous wrap back to the same index and send no change notice.
    Cycler one(ids, 1, 0);
    one.Next();
    one.Previous();
    EXPECT_EQ(one.GetIndex(), 0);
    EXPECT_EQ(one.changes, 0);
    // From index 2 of 3, Next wraps to 0 and Previous back to 2; the press is a third Next, and
    // each of the three sends a notice.
    Cycler three(ids, 3, 2);
    three.Next();
    EXPECT_EQ(three.GetIndex(), 0);
    three.Previous();
    EXPECT_EQ(three.GetIndex(), 2);
    three.Press(-1, -1);  // pressing is Next
    EXPECT_EQ(three.GetIndex(), 0);
    EXPECT_EQ(three.changes, 3);

    Group group;
    // The first member joins selected but with no notice; releasing the selected member notifies
    // only once SetNotifyAlways is set.
    Radio* first = new Radio(&group);
    Radio second(&group);
    EXPECT_EQ(group.GetSelected(), first);
    EXPECT_EQ(group.changes, 0) << "the first member is selected without notice";
    first->Release(-1, -1);
    EXPECT_EQ(group.changes, 0);
    group.SetNotifyAlways(1);
    first->Release(-1, -1);
    EXPECT_EQ(group.changes, 1);
    // A release at a real point outside the button does not select it, while (-1,-1) does, with a
    // notice.
    second.Release(50, 50);
    EXPECT_EQ(group.GetSelected(), first) << "released outside";
    second.Release(-1, -1);
    EXPECT_TRUE(second.IsSelected());
    EXPECT_EQ(group.changes, 2);
    // Deleting the selected member hands the selection to the first one left.
    group.SetSelected(first);
    delete first;
    EXPECT_EQ(group.GetSelected(), &second) << "the selection passes to the first remaining member";

    Group alone;
    // A group whose only member is deleted has no selection.
    delete new Radio(&alone);
    EXPECT_EQ(alone.GetSelected(), nullptr);

    gui_Range range;
    // Given zero steps, the range takes 0.1 and 0.25; the value starts at the minimum, and
    // SetValue clamps to the maximum.
    range.SetRange(0.2f, 0.8f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(range.GetSmallStep(), 0.1f);
    EXPECT_FLOAT_EQ(range.GetLargeStep(), 0.25f);
    EXPECT_FLOAT_EQ(range.GetValue(), 0.2f);
    range.SetValue(5.0f);
    EXPECT_FLOAT_EQ(range.GetValue(), 0.8f);

    Knob knob;
    // Moves reach the knob only while it is grabbed, and Press grabs only when the point lies on
    // the knob.
    knob.Move(5, 0);
    EXPECT_EQ(knob.KnobX(), 0) << "an ungrabbed slider ignores moves";
    knob.Press(50, 5);
    EXPECT_EQ(knob.Grabbed(), 0) << "off the knob";
    knob.Press(5, 5);
    EXPECT_EQ(knob.Grabbed(), 1);
    // 200 one-step moves each way show the knob held between 0 and 90.
    for (int i = 0; i < 200; ++i) knob.Move(1, 0);
    EXPECT_EQ(knob.KnobX(), 90);
    for (int i = 0; i < 200; ++i) knob.Move(-1, 0);
    EXPECT_EQ(knob.KnobX(), 0);
  });
}

TEST(GuiWidgets, TextEntryEditsAtItsCursor) {
  RunHudMachine([] {
    Font font("none");
    TextObject text(&font, 0xFFFFFFFF, 10, 0.0f, 0.0f);
    gui_Layer layer(gui_Layer::kOverlayFore);
    // Four characters and a terminator: at capacity 4 the entry is already full.
    wchar16 buffer[5] = {u'a', u'b', u'c', u'd', 0};
    Entry entry(buffer, 4, &text);
    layer.AddWidget(&entry);
    // Pressing gives the entry the keyboard and puts the cursor after the last character.
    entry.Press(-1, -1);
    EXPECT_EQ(gui_DialogStack::GetTextEntry(), &entry);
    EXPECT_EQ(entry.Cursor(), 4);
    entry.Insert(u'e');
    EXPECT_EQ(Text(buffer), u"abcd") << "full at its capacity";
    KeyEvent(166, true);  // DEL at the end
    EXPECT_EQ(entry.changes, 0);
    KeyEvent(157, true);  // HOME
    KeyEvent(131, true);  // BACKSPACE at 0
    EXPECT_EQ(entry.changes, 0);
    // From the cursor at 0: DEL gives bcd, RIGHTARROW moves to 1, SPACE gives b cd, x is refused
    // at capacity 4, DEL removes c to give b d, and x fills the gap as b xd; four edits in all,
    // the ones at the ends having changed nothing.
    KeyEvent(166, true);  // DEL
    KeyEvent(161, true);  // RIGHTARROW
    KeyEvent(134, true);  // SPACE
    KeyEvent('x', true);   // full again: ignored
    KeyEvent(166, true);   // DEL
    KeyEvent('x', true);
    KeyEvent('y', false);  // releases do nothing
    EXPECT_EQ(Text(buffer), u"b xd");
    EXPECT_EQ(entry.changes, 4);
    // Enter gives up the keyboard before OnEnter runs, so the entry no longer finds itself as the
    // stack's text entry.
    KeyEvent(133, true);  // RETURN
    EXPECT_EQ(entry.enters, 1);
    EXPECT_FALSE(entry.enteredWithKeyboard) << "the entry gave up the keyboard first";
    EXPECT_EQ(gui_DialogStack::GetTextEntry(), nullptr);
    layer.RemoveWidget(&entry);
  });
}

TEST(GuiFocus, MovesChooseByGapThenCentreAndWrapAround) {
  struct Rect {
    // A widget's position, size and whether it is enabled.
    int x, y, w, h, enabled;
  };
  enum Move { Up, Down, Left, Right };
  struct Case {
    const char* what;
    std::vector<Rect> widgets;
    int focus;  // -1: none
    Move move;
    int expected;
  };
  const std::vector<Rect> column = {{0, 0, 100, 10, 1}, {0, 20, 100, 10, 1}, {0, 40, 100, 10, 1}};
  // In the gap cases the first widget's centre x is 110; below it at y 30 both gaps are 20, so
  // centre x 70, 40 away, beats 160, 50 away, while 80 and 140 are both 30 away and the earlier
  // wins; a gap of 10 beats a gap of 40 however far its centre lies.
  const Case cases[] = {
      {"down the column", column, 0, Down, 1},
      {"down from the last wraps to the first", column, 2, Down, 0},
      {"up from the first wraps to the last", column, 0, Up, 2},
      {"left in a column: nearest centre y, earlier on a tie", column, 1, Left, 0},
      {"right in a column: the same", column, 1, Right, 0},
      {"right from the last: nearest centre y", column, 2, Right, 1},
      {"no focus: the first enabled widget", {{0, 0, 10, 10, 0}, {0, 20, 10, 10, 1}}, -1, Up, 1},
      {"a disabled widget is skipped", {{0, 0, 100, 10, 1}, {0, 20, 100, 10, 0}, {0, 40, 100, 10, 1}}, 0, Down, 2},
      {"the nearer centre x wins an equal gap", {{100, 0, 20, 10, 1}, {150, 30, 20, 10, 1}, {60, 30, 20, 10, 1}}, 0,
       Down, 2},
      {"a full tie keeps the earlier", {{100, 0, 20, 10, 1}, {130, 30, 20, 10, 1}, {70, 30, 20, 10, 1}}, 0, Down, 1},
      {"the smaller gap beats the nearer centre", {{100, 0, 20, 10, 1}, {100, 50, 20, 10, 1}, {400, 20, 20, 10, 1}},
       0, Down, 2},
      {"same row, equal gaps: the later wins", {{100, 0, 20, 10, 1}, {60, 0, 20, 10, 1}, {60, 0, 20, 10, 1}}, 0, Left,
       2},
      {"same row beats a nearer widget off the row", {{100, 0, 20, 10, 1}, {10, 0, 20, 10, 1}, {75, 2, 20, 10, 1}}, 0,
       Left, 1},
      {"nothing enabled: no focus", {{0, 0, 10, 10, 0}}, -1, Down, -1},
  };
  RunHudMachine([&] {
    for (const Case& c : cases) {
      gui_Layer layer(gui_Layer::kOverlayFore);
      std::vector<Probe*> probes;
      for (const Rect& r : c.widgets) {
        probes.push_back(new Probe(r.x, r.y, r.w, r.h));
        probes.back()->SetEnabled(r.enabled);
        layer.AddWidget(probes.back());
      }
      if (c.focus >= 0) layer.SetFocus(probes[static_cast<std::size_t>(c.focus)]);
      switch (c.move) {
        case Up: layer.FocusUp(); break;
        case Down: layer.FocusDown(); break;
        case Left: layer.FocusLeft(); break;
        case Right: layer.FocusRight(); break;
      }
      // An expected index of -1 means the move must leave no focus.
      const gui_Widget* expected = c.expected >= 0 ? probes[static_cast<std::size_t>(c.expected)] : nullptr;
      EXPECT_EQ(layer.Focus(), expected) << c.what;
      // Widgets leave the layer before they are deleted, so it keeps no pointer to freed memory.
      for (Probe* p : probes) {
        layer.RemoveWidget(p);
        delete p;
      }
    }
  });
}

TEST(GuiFocus, ContainersCollectDepthFirstAndRemovalForgets) {
  RunHudMachine([] {
    gui_Layer layer(gui_Layer::kOverlayFore);
    gui_Container child;
    Probe a(0, 0, 10, 10), b(0, 20, 10, 10), c(0, 40, 10, 10);
    child.AddWidget(&b);
    layer.AddContainer(&child);
    layer.AddWidget(&a);
    layer.AddWidget(&c);
    std::vector<gui_Widget*> order;
    layer.Collect(order);
    // Collect lists the layer's own widgets in insertion order before the contained ones, so b
    // comes last though its container was added first.
    EXPECT_EQ(order, (std::vector<gui_Widget*>{&a, &c, &b}));
    layer.SetFocus(&b);
    layer.Press();
    EXPECT_EQ(layer.Capture(), &b);
    EXPECT_EQ(b.activations, 1);
    // Removing a container drops the focus and the capture that lay on its widget.
    layer.RemoveContainer(&child);
    EXPECT_EQ(layer.Focus(), nullptr);
    EXPECT_EQ(layer.Capture(), nullptr);
    layer.SetFocus(&a);
    // Removing the focused widget clears the focus; with a gone and the container removed, c is
    // the only widget left in the layer's list.
    layer.RemoveWidget(&a);
    EXPECT_EQ(layer.Focus(), nullptr);
    PadEvent(0, 0);  // the next pad event focuses the first widget of the layer's list
    EXPECT_EQ(layer.Focus(), &c);
  });
}
