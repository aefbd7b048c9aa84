// A fresh machine for the input tests: a disc with only the I/O processor's software
// (the managers start its modules), the core's start-ups, empty pad ports and wheel
// kit, and fresh managers and event system.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/input/evt_EventQueue.h"
#include "core/input/evt_EventSystem.h"
#include "core/files/fs_FileSystem.h"
#include "core/input/inp_NullDevices.h"
#include "core/input/inp_PadManager.h"
#include "core/input/inp_WheelManager.h"
#include "core/system/sys_StartUp.h"
#include "platform/host/Host.h"
#include "platform/journal/HostJournal.h"
#include "platform/lgdev/LgDevHost.h"
#include "platform/pad/PadHost.h"
#include "tests/support/DiscImage.h"

inline host::RunResult RunInput(const std::function<void()>& body) {
  return testsupport::RunMachineWithDisc("core_input", nullptr, {}, [&] {
    Sys_StartUp();
    fs_FileSystem::StartUp();
    host::pad::Reset();
    host::lgdev::Reset();
    host::journal::SetPlace("");
    inp_PadManager::StartUp();
    inp_WheelManager::StartUp();
    evt_EventSystem::StartUp();
    evt_EventQueue::StartUp();
    Inp_NullDevicesStartUp();
    body();
    return ::testing::Test::HasFailure() ? 1 : 0;
  }, false);
}

// Runs Update on the port until its device reports ready (at most n frames); true when
// it did.
inline bool PadReady(int port, int frames = 40) {
  for (int i = 0; i < frames; ++i)
    if (inp_PadManager::Get()->Update(port)) return true;
  return false;
}

// One frame of the pad manager: Update, and when ready a snapshot parsed at once.
inline int PadFrame(int port) {
  inp_PadManager* pads = inp_PadManager::Get();
  if (!pads->Update(port)) return 0;
  evt_Event* event = pads->MakeSnapshot(port);
  pads->Parse(port, event);
  delete event;
  return 1;
}
