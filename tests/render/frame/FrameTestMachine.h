// A fresh machine with the core and rendering modules started, for the frame-cycle
// tests: the body runs as the main thread (priority 32).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/cd_File.h"
#include "core/con_Console.h"
#include "core/fs_FileSystem.h"
#include "core/pak_Decompress.h"
#include "core/sys_StartUp.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "render/Render_StartUp.h"
#include "tools/iso/IsoTree.h"
#include "tools/iso/IsoWriter.h"

inline host::RunResult RunFrameMachine(const std::function<void()>& body, const iso::Tree* disc = nullptr) {
  host::MachineOptions options;
  std::string path;
  if (disc) {
    path = ::testing::TempDir() + "render_frame_" + std::to_string(getpid()) + ".iso";
    iso::WriteImageFile(*disc, iso::WriteOptions{}, path);
    options.disc = path;
  }
  host::RunResult result = host::RunMachine(options, [&] {
    host::display::BootGraphics(options);
    Sys_StartUp();
    Render_StartUp();
    cd_StartUp();
    pak_StartUp();
    fs_FileSystem::StartUp();
    con_Console::Get()->Init();
    body();
    return 0;
  });
  if (!path.empty()) std::remove(path.c_str());
  return result;
}
