// A dialog's modal loop over the current camera or its own view, and the list menu:
// layout, phases, highlight strips, Start and choosing with the pad.
#include <gtest/gtest.h>

#include <string>

#include "core/system/Region.h"
#include "core/system/sys_Application.h"
#include "core/system/sys_FrameTimer.h"
#include "hud/gui/Dialog.h"
#include "hud/gui/menu_ListMenu.h"
#include "hud/menus/menu_RaceMenu.h"
#include "platform/pad/PadHost.h"
#include "render/camera/cam_Manager.h"
#include "soundclient/snd_Interface.h"
#include "tests/hud/HudTestMachine.h"

namespace {

struct Race : cam_Camera {
  Race() : cam_Camera("race") {}
  void SetUpViewport() override {}
  void Activate() override {}
  void Render() override { ++renders; }
  void Deactivate() override {}
  int renders = 0;
};

struct App : sys_Application {
  App() : sys_Application("hud test") {}
  void Run() override {}
};

// Runs frames frames, then is done; counts what the loop calls.
struct Counted : Dialog {
  explicit Counted(int frames) : frames(frames) {}
  void Open(gui_DialogLayer* layer) override {
    ++opens;
    EXPECT_EQ(gui_DialogStack::Top(), layer);
  }
  bool IsDone() override { return updates >= frames; }
  void Close(gui_DialogLayer*) override { ++closes; }
  void Update() override {
    ++updates;
    if (inner != nullptr && updates == 1) inner->Run();
    if (quitAt == updates) sys_Application::Get()->SetQuit(1);
  }
  int frames, opens = 0, closes = 0, updates = 0, quitAt = -1;
  Dialog* inner = nullptr;
  void Bound(long frames) { m_MaxFrames = frames; }
};

// What a machine stop throws through console code, as far as the loop can tell.
struct Stop {};

// A confirmation whose third frame throws.
struct StoppedConfirm : menu_Confirm {
  void Update() override {
    menu_Confirm::Update();
    if (++updates == 3) throw Stop{};
  }
  int updates = 0;
};

// A confirmation whose loop waits at most a few frames.
struct ShortConfirm : menu_Confirm {
  explicit ShortConfirm(long frames) { m_MaxFrames = frames; }
};

}  // namespace

TEST(Dialog, RunsOverTheCameraUnderOrItsOwnView) {
  RunHudMachine([] {
    sys_FrameTimer::Start();
    Race race;
    cam_Manager* cameras = cam_Manager::Get();
    cameras->Add(&race);
    cameras->Select(&race);
    Counted done(0);  // done from the start: still one whole frame
    done.Run();
    EXPECT_EQ(done.updates, 1);
    EXPECT_EQ(race.renders, 1);
    EXPECT_EQ(done.opens, 1);
    EXPECT_EQ(done.closes, 1);
    EXPECT_EQ(cameras->GetCurrent(), &race);
    EXPECT_EQ(gui_DialogStack::Depth(), 0);
    EXPECT_EQ(done.CameraUnder(), nullptr);
    Counted three(3);
    three.Run();
    EXPECT_EQ(race.renders, 4) << "the race camera's picture keeps being drawn behind";
    three.Run();  // again on the same object: a new layer, Open again (one frame)
    EXPECT_EQ(three.opens, 2);
    EXPECT_EQ(race.renders, 5);
    Counted own(2);
    own.SetOwnView(1);
    own.Run();
    EXPECT_EQ(race.renders, 5) << "an own view draws the scene instead";
    EXPECT_EQ(own.GetView(), nullptr) << "the view went with the loop";
    cameras->Remove(&race);
    Counted alone(2);
    snd_Interface* sound = snd_Interface::Get();
    const int firstArea = sound->UsingFirstArea();
    sound->SetGameTime(1);
    alone.Run();
    EXPECT_EQ(cameras->GetCurrent(), nullptr);
    EXPECT_EQ(sound->BatchWordCount(), 0) << "the sound batch goes out every frame";
    EXPECT_NE(sound->UsingFirstArea(), firstArea) << "sent without waiting, from the other area next";
  });
}

// The stack unwinding through a confirmation's loop (the machine stopping while it
// waits): the confirmation still hands back the camera and its layer, its destructor
// plays no closing animation, and the next dialog draws over the race again.
TEST(Dialog, AnExceptionThroughTheLoopHandsBackTheCamera) {
  RunHudMachine([] {
    sys_FrameTimer::Start();
    Race race;
    cam_Manager* cameras = cam_Manager::Get();
    cameras->Add(&race);
    cameras->Select(&race);
    try {
      StoppedConfirm confirm;
      confirm.Run();
      ADD_FAILURE() << "the third frame throws";
    } catch (const Stop&) {
    }
    EXPECT_EQ(cameras->GetCurrent(), &race);
    EXPECT_EQ(cameras->Find("Dialog"), nullptr);
    EXPECT_EQ(gui_DialogStack::Depth(), 0);
    EXPECT_EQ(race.renders, 3) << "no closing loop while the stack unwound";
    Counted next(2);
    next.Run();
    EXPECT_EQ(race.renders, 5);
    EXPECT_EQ(cameras->GetCurrent(), &race);
    cameras->Remove(&race);
  });
}

TEST(Dialog, TheSessionEndEndsNestedLoops) {
  RunHudMachine([] {
    sys_FrameTimer::Start();
    App app;
    Counted outer(1000), inner(1000);
    outer.inner = &inner;
    inner.quitAt = 3;
    outer.Run();
    EXPECT_EQ(inner.updates, 3);
    EXPECT_EQ(inner.closes, 1);
    EXPECT_EQ(outer.updates, 1) << "the outer loop ends after the frame in which it sees the flag";
    EXPECT_EQ(outer.closes, 1);
    EXPECT_EQ(gui_DialogStack::Depth(), 0);
  });
}

// Nobody answers (a pad attached whose buttons never move): the loop ends after its
// bound, unanswered, and a confirmation reads that as its default, no.
TEST(Dialog, AnUnansweredDialogEndsAfterItsFrameBound) {
  RunHudMachine([] {
    sys_FrameTimer::Start();
    host::pad::AttachPad(0, 7);
    Counted never(1 << 30);
    never.Bound(5);
    never.Run();
    EXPECT_EQ(never.updates, 5);
    EXPECT_EQ(never.closes, 1);
    EXPECT_EQ(gui_DialogStack::Depth(), 0);
    EXPECT_EQ(Dialog::kMaxFrames, 36000) << "ten minutes of frames by default";
    ShortConfirm confirm(4);
    EXPECT_EQ(confirm.Run(), 0);
  });
}
