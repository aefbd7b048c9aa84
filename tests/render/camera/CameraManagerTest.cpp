// The camera manager: the ring and the current camera, selection by name and pointer,
// stepping from the console and the "+" and "-" keys, removal, and the saved-camera
// stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/console/con_Function.h"
#include "core/console/con_FunctionSet.h"
#include "render/camera/cam_Camera.h"
#include "render/camera/cam_Manager.h"
#include "tests/render/camera/CameraTestMachine.h"

namespace {

// Logged cameras append to this log; each test points it at its own local vector before it adds
// cameras.
std::vector<std::string>* g_Log;

// A camera that logs its activations.
class Logged : public cam_Camera {
 public:
  explicit Logged(const char* name) : cam_Camera(name) {}
  void SetUpViewport() override {}
  // Activation is logged as "+name" and deactivation as "-name", so the tests can check the order
  // in which the manager switches cameras.
  void Activate() override { g_Log->push_back(std::string("+") + GetName()); }
  void Render() override {}
  void Deactivate() override { g_Log->push_back(std::string("-") + GetName()); }
};

// Runs body with three cameras A, B and C added in that order, none current.
void WithThreeCameras(void (*body)(cam_Manager*, Logged*, Logged*, Logged*, std::vector<std::string>&)) {
  // The cameras live on the stack, so they are removed before the lambda returns and they go out
  // of scope.
  const host::RunResult r = RunCameraMachine([body] {
    std::vector<std::string> log;
    g_Log = &log;
    cam_Manager* manager = cam_Manager::Get();
    Logged a("A"), b("B"), c("C");
    manager->Add(&a);
    manager->Add(&b);
    manager->Add(&c);
    body(manager, &a, &b, &c, log);
    manager->Remove(&a);
    manager->Remove(&b);
    manager->Remove(&c);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

// Adding a camera leaves none current. With only that one camera, neither "+" nor cam::previous
// makes it current, and no activation is logged.
TEST(CameraManager, AddingSelectsNothingAndOneCameraDoesNotStep) {
  const host::RunResult r = RunCameraMachine([] {
    std::vector<std::string> log;
    g_Log = &log;
    cam_Manager* manager = cam_Manager::Get();
    Logged a("A");
    manager->Add(&a);
    EXPECT_EQ(manager->GetCurrent(), nullptr);
    EXPECT_EQ(manager->Contains(&a), 1);
    KeyEvent('+', true);
    ConsoleLine("cam::previous");
    EXPECT_EQ(manager->GetCurrent(), nullptr);
    EXPECT_TRUE(log.empty());
    manager->Remove(&a);
    EXPECT_EQ(manager->Contains(&a), 0);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(CameraManager, KeysAndCommandsStepRoundTheRing) {
  WithThreeCameras([](cam_Manager* manager, Logged* a, Logged* b, Logged* c, std::vector<std::string>& log) {
    // With none current, "+" makes the first current and "-" then wraps to the last.
    KeyEvent('+', true);
    KeyEvent('+', false);  // the release half is not bound
    // With none current, "+" picks A, the first added. "-" from A then wraps to C, the last.
    EXPECT_EQ(manager->GetCurrent(), a);
    KeyEvent('-', true);
    EXPECT_EQ(manager->GetCurrent(), c);
    KeyEvent('+', true);
    EXPECT_EQ(manager->GetCurrent(), a);
    // Clearing the log here means only the steps below are checked.
    log.clear();

    // Each step deactivates the outgoing camera before activating the incoming one, so stepping
    // from A to B logs "-A" then "+B".
    for (Logged* expected : {b, c, a}) {
      KeyEvent('+', true);
      EXPECT_EQ(manager->GetCurrent(), expected);
    }
    // Stepping back from A wraps to C, which adds "-A" and "+C" as the log's last two entries.
    ConsoleLine("cam::previous");
    EXPECT_EQ(manager->GetCurrent(), c);
    EXPECT_EQ(log, (std::vector<std::string>{"-A", "+B", "-B", "+C", "-C", "+A", "-A", "+C"}));

    // The console's entries answer as member commands.
    con_Function* next = con_FunctionSet::Get()->Find("cam", "next");
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next->Describe(), " : member con_Function");
    for (const char* name : {"list", "select", "previous", "position"})
      EXPECT_NE(con_FunctionSet::Get()->Find("cam", name), nullptr) << name;
  });
}

TEST(CameraManager, SelectionByNameIgnoresCaseAndLeavesTheCurrentCameraAlone) {
  WithThreeCameras([](cam_Manager* manager, Logged* a, Logged* b, Logged* c, std::vector<std::string>& log) {
    // The command's "b" matches camera "B" regardless of case.
    ConsoleLine("cam::select b");
    EXPECT_EQ(manager->GetCurrent(), b);
    EXPECT_EQ(manager->SelectByName("B"), 1);  // already current: not deactivated
    EXPECT_EQ(manager->SelectByName("nobody"), 0);
    Logged stranger("stranger");
    // A camera that is not in the ring cannot be selected: Select returns 0 and B stays current.
    EXPECT_EQ(manager->Select(&stranger), 0);
    EXPECT_EQ(manager->GetCurrent(), b);
    EXPECT_EQ(manager->Select(c), 1);
    EXPECT_EQ(manager->Find("a"), a);
    // Only the two real switches are logged, selecting B and then moving to C; the reselect and
    // the failed selections add nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"+B", "-B", "+C"}));
  });
}

TEST(CameraManager, RemovingTheCurrentCameraActivatesTheNextOne) {
  WithThreeCameras([](cam_Manager* manager, Logged* a, Logged* b, Logged* c, std::vector<std::string>& log) {
    // The log is cleared after selecting C, so only the switches caused by removals are counted.
    manager->Select(c);
    log.clear();
    manager->Remove(c);  // the last: wraps to the first
    EXPECT_EQ(manager->GetCurrent(), a);
    manager->Remove(b);  // not current: nothing is activated
    Logged stranger("stranger");
    // Removing a camera that is not in the ring changes nothing and logs nothing.
    manager->Remove(&stranger);
    EXPECT_EQ(log, (std::vector<std::string>{"-C", "+A"}));
    manager->Remove(a);  // the only one: none is current after it
    EXPECT_EQ(manager->GetCurrent(), nullptr);
    EXPECT_EQ(log.back(), "-A");
  });
}

TEST(CameraManager, SavedCameraStackReturnsToTheSavedCameras) {
  WithThreeCameras([](cam_Manager* manager, Logged* a, Logged* b, Logged*, std::vector<std::string>&) {
    // Popping an empty stack returns null.
    EXPECT_EQ(manager->PopCamera(), nullptr);
    manager->PushCamera(0);  // none current: nothing saved
    manager->Select(a);
    // After a push with argument 1, the depth is still 0, so this push left nothing on the stack.
    manager->PushCamera(1);
    EXPECT_EQ(manager->GetSavedDepth(), 0);

    manager->PushCamera(0);
    manager->Select(b);
    // The pop returns the saved name "A" and makes A current again; the stack is then empty.
    EXPECT_STREQ(manager->PopCamera(), "A");
    EXPECT_EQ(manager->GetCurrent(), a);
    EXPECT_EQ(manager->PopCamera(), nullptr);

    manager->PushCamera(0);
    // ClearStack drops the saved name, so the next pop returns null.
    manager->ClearStack();
    EXPECT_EQ(manager->PopCamera(), nullptr);
  });
}

TEST(CameraManager, SavedCameraStackKeepsTheTenLatestNamesCutToTheirEntries) {
  const host::RunResult r = RunCameraMachine([] {
    std::vector<std::string> log;
    g_Log = &log;
    cam_Manager* manager = cam_Manager::Get();
    std::vector<std::string> names;
    std::vector<Logged*> cameras;
    // Twelve cameras named camera0 to camera11 are made on the heap, so they outlive the loop;
    // they are removed and deleted at the end.
    for (int i = 0; i < 12; ++i) {
      names.push_back("camera" + std::to_string(i));
      cameras.push_back(new Logged(names.back().c_str()));
      manager->Add(cameras.back());
    }
    const std::string longName(70, 'x');
    Logged longCamera(longName.c_str());
    manager->Add(&longCamera);

    // Twelve pushes: the two oldest are dropped.
    for (Logged* camera : cameras) {
      manager->Select(camera);
      manager->PushCamera(0);
    }
    // The depth stops at kSavedNames, so twelve pushes keep the ten latest names.
    EXPECT_EQ(manager->GetSavedDepth(), cam_Manager::kSavedNames);
    // Pops return the newest name first, from camera11 down to camera2, and each makes its camera
    // current again; camera0 and camera1 were dropped.
    for (int i = 11; i >= 2; --i) {
      const char* name = manager->PopCamera();
      ASSERT_NE(name, nullptr);
      EXPECT_EQ(std::string(name), names[i]);
      EXPECT_EQ(manager->GetCurrent(), cameras[i]);
    }
    EXPECT_EQ(manager->PopCamera(), nullptr);

    // A name longer than an entry is cut to 39 characters; it no longer names the
    // camera, so the pop selects nothing.
    manager->Select(&longCamera);
    manager->PushCamera(0);
    manager->Select(cameras[0]);
    // The pop still returns the cut name, but no camera has that name, so cameras[0] stays
    // current.
    const char* cut = manager->PopCamera();
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(std::string(cut), longName.substr(0, cam_Manager::kSavedNameSize - 1));
    EXPECT_EQ(manager->GetCurrent(), cameras[0]);

    // Each camera is removed before it is deleted, so the manager never holds a pointer to a
    // deleted camera.
    manager->Remove(&longCamera);
    for (Logged* camera : cameras) {
      manager->Remove(camera);
      delete camera;
    }
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(CameraManager, CameraNamesAreCutToTheirField) {
  struct Named : public cam_Camera {
    explicit Named(const char* name) : cam_Camera(name) {}
    Named(const char* first, const char* second) : cam_Camera(first, second) {}
    void SetUpViewport() override {}
    void Activate() override {}
    void Render() override {}
    void Deactivate() override {}
  };
  const std::string longName(100, 'n');
  // The one-name constructor keeps the first kNameSize - 1 characters of a 100-character name.
  EXPECT_EQ(std::string(Named(longName.c_str()).GetName()), longName.substr(0, cam_Camera::kNameSize - 1));
  // The two-name constructor joins its names with an underscore, so "tv" and "pit" give "tv_pit".
  EXPECT_STREQ(Named("tv", "pit").GetName(), "tv_pit");
  // Two 50-character halves plus the underscore make 101 characters, which are cut to kNameSize -
  // 1 like a single name.
  const std::string half(50, 'h');
  EXPECT_EQ(std::string(Named(half.c_str(), half.c_str()).GetName()),
            (half + "_" + half).substr(0, cam_Camera::kNameSize - 1));
}

}  // namespace
