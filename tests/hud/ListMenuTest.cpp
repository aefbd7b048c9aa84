// The list menu: layout, the opening and closing phases, the highlight strips, Start and
// the choice made with the pad through the event system.
#include <gtest/gtest.h>

#include "core/input/evt_EventQueue.h"
#include "core/input/inp_PadManager.h"
#include "core/system/Region.h"
#include "core/system/sys_FrameTimer.h"
#include "hud/gui/menu_ListMenu.h"
#include "platform/pad/PadHost.h"
#include "soundclient/snd_Interface.h"
#include "tests/support/SoundRecords.h"
#include "tests/hud/HudTestMachine.h"

namespace {

// Item text ids; each menu takes the first count of them.
const int kItems[9] = {91, 92, 93, 94, 95, 96, 97, 98, 99};

// A disc whose menu font has a line height of exactly 20.
const iso::Tree& TallFontDisc() {
  // Built on the first call and kept for the whole process, so the reference handed to
  // RunHudMachine stays valid in every test.
  static const iso::Tree* tree = [] {
    iso::Tree* t = new iso::Tree;
    AddHudDisc(*t, true, false);
    // A count line of 96, then one identical line for each character code from 32 to 127. The font
    // built from it gives a line height of 20.
    std::string metrics = "96\n";
    for (int c = 32; c < 128; ++c) metrics += "8 20 0 0 0 0 0 0 0.05 0.1 " + std::to_string(c) + "\n";
    t->AddFile("fonts/microbus.txt", metrics);
    return t;
  }();
  return *tree;
}

// Runs Update at game time t.
void UpdateAt(menu_ListMenu& menu, float t) {
  // Update reads game time from the frame timer to advance its phases, so the time must be set
  // first.
  sys_FrameTimer::SetTime(t);
  menu.Update();
}

// The phase the menu is in after its first two updates (at 1.0 and 1.5) and one more at
// 1.5 + dt.
int PhaseAfter(int count, float dt) {
  // The update at 1.0 enters phase 1 and the update at 1.5 only records the time, so dt is
  // measured from 1.5.
  menu_ListMenu menu(62, kItems, count, 0, 0, 0, 0, 1);
  UpdateAt(menu, 1.0f);
  EXPECT_EQ(menu.Phase(), 1);
  UpdateAt(menu, 1.5f);
  EXPECT_EQ(menu.Phase(), 1) << "the second update only records the time";
  UpdateAt(menu, 1.5f + dt);
  const int phase = menu.Phase();
  menu.SetResult(0);
  return phase;
}

}  // namespace

TEST(ListMenu, LaysItsItemsOutUnderTheTitle) {
  RunHudMachine(
      [] {
        sys_FrameTimer::Start();
        menu_ListMenu menu(90, kItems, 3, 0, 0, 0, 0, 1);
        // Height is 20 for the title plus 25 plus 25 per item: with 3 items that is 120, from 183
        // to 303.
        EXPECT_EQ(menu.LineHeight(), 20.0f);
        EXPECT_EQ(menu.Top(), 183);
        EXPECT_EQ(menu.Top() + menu.Height(), 303);
        {
          gui_DialogLayer layer(gui_Layer::kOverlayFore, &menu);
          menu.Open(&layer);
          for (int i = 0; i < 3; ++i) {
            // Items start 35 below the top (218) and are spaced 25 apart. X 256 with W 0 is a
            // strip collapsed at the centre before any draw.
            EXPECT_EQ(menu.Item(i)->Y(), 218 + 25 * i);
            EXPECT_EQ(menu.Item(i)->X(), 256);
            EXPECT_EQ(menu.Item(i)->W(), 0);
            EXPECT_EQ(menu.Item(i)->H(), 20);
          }
          menu.Close(&layer);
        }
        // The extra arguments 85 and 35 add to the height, as the expected sum shows.
        menu_ListMenu shifted(62, kItems, 2, 1, 85, 1, 35, 0);  // the time-attack layout
        EXPECT_EQ(shifted.Height(), 20 + 25 + 2 * 25 + 85 + 35);
      },
      &TallFontDisc());
}

TEST(ListMenu, OpensInPhasesThatShortenWithMoreItems) {
  RunHudMachine([] {
    // Each extra item takes 0.01666 s off the fade. One item gets 7 × 0.01666 = 0.11662, eight get
    // 0 and nine go negative.
    const float p = menu_ListMenu::kPhase;
    EXPECT_FLOAT_EQ(menu_ListMenu::ItemFadeTime(1), 0.11662f);
    EXPECT_NEAR(menu_ListMenu::ItemFadeTime(2), 0.09996f, 1e-6);
    EXPECT_NEAR(menu_ListMenu::ItemFadeTime(8), 0.0f, 1e-6);
    EXPECT_LT(menu_ListMenu::ItemFadeTime(9), 0.0f);
    struct Case {
      int count;
      float dt;
      int phase;
    };
    // With one item, phase 4 runs from 3·kPhase to 4·kPhase. With eight or nine items, whose fade
    // time is zero or below, phase 5 follows directly after 3·kPhase.
    const Case cases[] = {
        {1, p - 0.001f, 1},     {1, p + 0.001f, 2},     {1, 3 * p + 0.001f, 4},
        {1, 4 * p - 0.001f, 4}, {1, 4 * p + 0.001f, 5}, {8, 3 * p - 0.001f, 3},
        {8, 3 * p + 0.001f, 5},  // D = 0: phase 4 passes at once
        {9, 3 * p + 0.001f, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(PhaseAfter(c.count, c.dt), c.phase) << c.count << " items, " << c.dt;
    // Nine items: the update that enters phase 4 also leaves it.
    menu_ListMenu nine(62, kItems, 9, 0, 0, 0, 0, 1);
    // Forty updates at 60 per second starting at t = 2.0. None may report phase 4, and the menu
    // ends in phase 5 with direction 0.
    for (int f = 0; f < 40; ++f) {
      UpdateAt(nine, 2.0f + static_cast<float>(f) / 60.0f);
      EXPECT_NE(nine.Phase(), 4);
    }
    EXPECT_EQ(nine.Phase(), 5);
    EXPECT_EQ(nine.Direction(), 0);
    nine.SetResult(0);
  });
}

TEST(ListMenu, TheFocusedItemsStripGrowsFortyPixelsAFrame) {
  RunHudMachine([] {
    menu_ListMenu menu(62, kItems, 3, 0, 0, 0, 0, 1);
    // Sixty updates spanning one second bring the menu to phase 5 before its items are drawn.
    for (int f = 0; f < 60; ++f) UpdateAt(menu, 1.0f + static_cast<float>(f) / 60.0f);
    ASSERT_EQ(menu.Phase(), 5);
    gui_DialogLayer layer(gui_Layer::kOverlayFore, &menu);
    menu.Open(&layer);
    menu_ListItem* item = menu.Item(1);
    Renderer::Get()->BeginScene();
    // Each focused draw widens the strip by 40 and moves its left edge 20 left, keeping it centred
    // on 256. After 12 draws it is 480 wide at x 16; the 13th clamps it to the full 512 at x 0.
    for (int f = 1; f <= 12; ++f) {
      item->Draw(1);
      EXPECT_EQ(item->W(), 40 * f);
      EXPECT_EQ(item->m_StripX, 256 - 20 * f);
    }
    item->Draw(1);
    EXPECT_EQ(item->W(), 512);
    EXPECT_EQ(item->m_StripX, 0);
    // Thirteen unfocused draws shrink it back to width 0 at x 256 (512 / 40 rounds up to 13).
    for (int f = 0; f < 13; ++f) item->Draw(0);
    EXPECT_EQ(item->W(), 0);
    EXPECT_EQ(item->m_StripX, 256);
    menu.SetItemEnabled(2, 0);
    menu.Item(2)->Draw(1);
    EXPECT_EQ(menu.Item(2)->W(), 0) << "a disabled item keeps its strip";
    Renderer::Get()->EndScene();
    // With item 2 disabled, Down from item 1 skips the last item and wraps to item 0.
    layer.SetFocus(menu.Item(0));
    layer.FocusDown();
    EXPECT_EQ(layer.Focus(), menu.Item(1));
    layer.FocusDown();
    EXPECT_EQ(layer.Focus(), menu.Item(0)) << "Up and Down skip a disabled item";
    menu.Close(&layer);
    menu.SetResult(0);
  });
}

TEST(ListMenu, StartCancelsOnceArmedAndThePauseMenuArmsOnItsOpeningRelease) {
  RunHudMachine([] {
    struct Case {
      int title;
      int cancel;
      bool startHeldFirst;
      int releasesToCancel;  // 0: never
    };
    // Title 90 with cancel needs two Start press-and-release pairs, whether or not Start was held
    // at the first event. Title 62 cancels on the first release. With cancel 0, no cancel happens
    // within four releases.
    const Case cases[] = {{90, 1, true, 2}, {90, 1, false, 2}, {62, 1, false, 1}, {62, 0, false, 0}};
    for (const Case& c : cases) {
      menu_ListMenu menu(c.title, kItems, 2, 0, 0, 0, 0, c.cancel);
      gui_DialogLayer layer(gui_Layer::kOverlayFore, &menu);
      PadEvent(0, c.startHeldFirst ? kStart : 0);  // the first event only records
      int releases = 0;
      if (c.startHeldFirst) {
        PadEvent(0, 0);
        ++releases;
      }
      // Presses and releases Start until the menu has a result, at most four times.
      while (menu.Result() < 0 && releases < 4) {
        PadEvent(0, kStart);
        PadEvent(0, 0);
        ++releases;
      }
      // A menu still without a result counts as 0 releases, which matches the never case.
      EXPECT_EQ(menu.Result() < 0 ? 0 : releases, c.releasesToCancel) << c.title << " " << c.startHeldFirst;
      menu.SetResult(0);
    }
    snd_Interface* sound = snd_Interface::Get();
    // Emptied first so the batch holds only the sounds from this menu's events.
    sound->ResetQueues();
    menu_ListMenu menu(62, kItems, 2, 0, 0, 0, 0, 1);
    gui_DialogLayer layer(gui_Layer::kOverlayFore, &menu);
    // After the first event, which only records, the Down, Cross and wheel events queue exactly
    // three front-end sounds, with payloads 0, 1 and 0.
    PadEvent(0, 0);
    PadEvent(0, kDown);
    PadEvent(0, kCross);
    WheelEvent(0, 0, 255);
    WheelEvent(0, 0, 4);  // the hat to down
    const std::vector<testsupport::SoundRecord> sent = testsupport::SoundBatch();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].command, snd::kPlayFrontEnd);
    EXPECT_EQ(sent[0].payload, std::vector<std::int32_t>{0});
    EXPECT_EQ(sent[1].payload, std::vector<std::int32_t>{1});
    EXPECT_EQ(sent[2].payload, std::vector<std::int32_t>{0});
    menu.SetResult(0);
  });
}

namespace {

// A menu run with a scripted pad: Down at frame 5, Cross at frame 9.
struct Scripted : menu_ListMenu {
  // Each Update call advances frame and drives the pad script below.
  Scripted() : menu_ListMenu(62, kItems, 3, 0, 0, 0, 0, 1) {}
  using menu_ListMenu::Update;
  void Update() override {
    menu_ListMenu::Update();
    ++frame;
    // Down is held for two frames and Cross later for two. The release between them makes them
    // separate presses: focus moves from item 0 to item 1, then item 1 is chosen, so Run returns
    // 1.
    if (frame == 5) host::pad::SetButtons(0, kDown);
    if (frame == 7) host::pad::SetButtons(0, 0);
    if (frame == 9) host::pad::SetButtons(0, kCross);
    if (frame == 11) host::pad::SetButtons(0, 0);
  }
  int frame = 0;
};

}  // namespace

TEST(ListMenu, RunsModallyAndReturnsTheItemChosenWithThePad) {
  RunHudMachine([] {
    sys_FrameTimer::Start();
    // Thirty frames of polling, dispatching and rendering run with the pad attached before any
    // menu exists.
    host::pad::AttachPad(0, 7);
    for (int i = 0; i < 30; ++i) {
      evt_EventSystem::Get()->Poll(evt_EventQueue::Get());
      evt_EventSystem::Get()->Dispatch(evt_EventQueue::Get());
      Renderer::Get()->BeginScene();
      Renderer::Get()->EndScene();
    }
    Scripted* menu = new Scripted;
    EXPECT_EQ(menu->Run(), 1);
    EXPECT_GT(menu->frame, 9);
    EXPECT_LT(menu->frame, 30);
    delete menu;  // the closing animation runs its own loop
    EXPECT_EQ(gui_DialogStack::Depth(), 0);
  });
}
