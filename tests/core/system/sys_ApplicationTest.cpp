// The application above the core: its start-up registers the quit handler's action, so
// a quit event ends the one application's session, on every fresh machine.
#include "core/system/sys_Application.h"

#include <gtest/gtest.h>

#include "core/input/evt_Event.h"
#include "core/input/evt_EventQueue.h"
#include "core/input/evt_EventSystem.h"
#include "core/system/sys_StartUp.h"
#include "platform/host/Host.h"

namespace {

class TestApplication : public sys_Application {
 public:
  TestApplication() : sys_Application("test") {}
  void Run() override {}
};

TEST(Application, QuitEventsEndTheSessionOnEveryMachine) {
  TestApplication app;
  EXPECT_EQ(sys_Application::Get(), &app);
  for (int machine = 0; machine < 2; ++machine) {
    host::MachineOptions options;
    options.disc = "";
    const host::RunResult r = host::RunMachine(options, [&] {
      Sys_StartUp();
      sys_Application::StartUp();
      app.SetQuit(0);
      evt_EventQueue* queue = evt_EventQueue::Get();
      queue->Push(new evt_QuitEvent);
      evt_EventSystem::Get()->Dispatch(queue);
      EXPECT_EQ(app.Quit(), 1);
      return ::testing::Test::HasFailure() ? 1 : 0;
    });
    EXPECT_EQ(r.status, 0) << r.text;
  }
}

}  // namespace
