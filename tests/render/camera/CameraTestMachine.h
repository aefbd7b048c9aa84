// A fresh machine for the camera tests: the core and rendering modules started, the
// console initialised, optionally a disc; plus key and mouse events as the event
// system hands them on, and the golden-picture check.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/console/con_Bindings.h"
#include "core/console/con_CommandBuffer.h"
#include "core/console/con_Console.h"
#include "core/input/evt_Event.h"
#include "core/input/evt_EventSystem.h"
#include "core/iop/iop_Modules.h"
#include "core/system/sys_StartUp.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "platform/image/Png.h"
#include "render/device/Render_StartUp.h"
#include "tools/iso/IsoTree.h"
#include "tests/support/DiscImage.h"
#include "tests/support/GoldenImage.h"

// Without a disc tree the machine gets a disc with only the I/O processor's software
// (the pad manager starts its modules); a test's disc gets it added.
inline host::RunResult RunCameraMachine(const std::function<void()>& body, const iso::Tree* disc = nullptr) {
  return testsupport::RunMachineWithDisc("render_camera", disc, {}, [&] {
    Sys_StartUp();
    Render_StartUp();
    iop_Modules::Get();  // as the program's entry does, before the first frame
    con_Console::Get()->Init();
    body();
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
}

// A key going down (press) or up, through the event system's key handler.
inline void KeyEvent(int code, bool press) {
  evt_KeyEvent event;
  event.m_Record.flags = press ? 0x80 : 0;
  event.m_Record.key = static_cast<s8>(code);
  evt_OnConsoleKey(&event);
}

// One mouse movement of the X (kind 1) or Y (kind 2) axis, through the mouse handler.
inline void MouseEvent(int kind, int amount) {
  evt_MouseEvent event;
  event.m_Record.count = 1;
  event.m_Record.entries[0] = {kind, amount, 0};
  evt_OnMouse(&event);
}

// Runs a console line as a script or the user would.
inline void ConsoleLine(const char* line) {
  std::string text(line);
  con_CommandBuffer::Get()->Add(text.data());
  con_Console::Get()->Execute();
}

// The picture against golden/NAME; VANTRA_UPDATE_GOLDEN=1 writes it instead.
inline void ExpectGolden(const host::gs::Picture& picture, const std::string& name) {
  testsupport::ExpectGolden(picture, std::string(VANTRA_CAMERA_GOLDEN_DIR) + "/" + name);
}
