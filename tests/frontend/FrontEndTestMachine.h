// A fresh machine for the front end's tests: the core, the render device and the front
// end's kinds set up, with a test disc in the drive.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/system/sys_StartUp.h"
#include "frontend/FrontEnd_StartUp.h"
#include "frontend/gadget/fe_Gadget.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/device/Render_StartUp.h"
#include "render/queue/gfx_RenderQueue.h"
#include "tests/support/DiscImage.h"
#include "tools/iso/IsoTree.h"

// Runs body on a fresh machine with disc in the drive, the render device set up and the
// gadget kinds registered (front-end video-memory layout); the run's status is checked.
// card0 and card1: the host directories of memory cards in the ports ("" none).
inline void RunFrontEnd(const iso::Tree& disc, const std::function<void()>& body, const std::string& script = "",
                        const std::string& card0 = "", const std::string& card1 = "") {
  host::MachineOptions options;
  options.card[0] = card0;
  options.card[1] = card1;
  const host::RunResult r = testsupport::RunMachineWithDisc("frontend", &disc, options, [&] {
    Sys_StartUp();
    Render_StartUp();
    FrontEnd_StartUp();
    if (RenderDevice_Init() != 1) return 1;
    fe_RegisterGadgets();
    body();
    return ::testing::Test::HasFailure() ? 2 : 0;
  }, true, script);
  EXPECT_EQ(r.status, 0) << r.text;
}

inline void RunFrontEnd(const std::function<void()>& body) { RunFrontEnd(iso::Tree{}, body); }

// One frame around body: frame begin, viewport 0, body, frame end (the chain runs).
inline void InFrame(const std::function<void()>& body) {
  RenderDevice_BeginFrame();
  gfx_RenderQueue::SelectViewport(0);
  body();
  RenderDevice_EndFrame(1, 1);
}
