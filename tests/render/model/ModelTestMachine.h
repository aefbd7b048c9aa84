// A fresh machine for the model library's tests: the core, console and render modules
// started, the renderer set up, and a disc holding the pack archive with the
// model folders written by the rig writers ("skins" names are only asked of the pack).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/console/con_Console.h"
#include "core/files/fs_FileSystem.h"
#include "core/iop/iop_Modules.h"
#include "core/system/sys_StartUp.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "render/device/Renderer.h"
#include "render/device/Render_StartUp.h"
#include "tests/support/DiscImage.h"
#include "tools/iso/IsoTree.h"
#include "tools/mkdisc/PackArchive.h"
#include "tools/rig/DemoFigures.h"
#include "tools/wad/PackWriter.h"

inline host::RunResult RunModelMachine(const wad::PackWriter& pack, const std::function<void()>& body) {
  iso::Tree disc;
  mkdisc::AddPackArchive(disc, pack);
  return testsupport::RunMachineWithDisc("render_model", &disc, {}, [&] {
    Sys_StartUp();
    Render_StartUp();
    iop_Modules::Get();  // as the program's entry does, before the first frame
    con_Console::Get()->Init();
    if (Renderer::Get()->Init() != 1) return 1;
    fs_FileSystem::Get().AddArchive(mkdisc::kPackArchiveName);
    body();
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
}

inline void AddFigure(wad::PackWriter& pack, const rig::Figure& figure, const std::string& textureFolder = "",
                      bool textWeights = false) {
  for (auto& [name, data] : rig::FigureFiles(figure, textureFolder, textWeights)) pack.Add(name, std::move(data));
}

inline void AddText(wad::PackWriter& pack, const std::string& name, const std::string& text) {
  pack.Add(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}
