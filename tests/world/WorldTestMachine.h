// A fresh machine for the trackside world's tests: the core, renderer and world started
// and the console up, with a race clock the test sets by hand. The disc holds the I/O
// processor's software besides the test's files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/console/con_Console.h"
#include "core/iop/iop_Modules.h"
#include "core/system/sys_StartUp.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
#include "tests/support/DiscImage.h"
#include "tools/iso/IsoTree.h"
#include "world/weather/World_StartUp.h"
#include "world/weather/wx_Weather.h"

inline float g_TestRaceTime = 0.0f;

inline void RunWorldMachine(const std::function<void()>& body, const iso::Tree* disc = nullptr) {
  const host::RunResult r = testsupport::RunMachineWithDisc("world", disc, {}, [&] {
    Sys_StartUp();
    Render_StartUp();
    World_StartUp();
    iop_Modules::Get();
    con_Console::Get()->Init();
    g_TestRaceTime = 0.0f;
    wx_Weather::SetRaceClock([] { return g_TestRaceTime; });
    body();
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
}
