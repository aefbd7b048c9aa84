// A fresh machine for the skinned trackside objects' tests: the core, console, renderer
// and world started, and a disc holding the pack archive with the files the test gives
// (figures from the rig writers, track information).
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
#include "hud/Hud_StartUp.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
#include "render/device/Renderer.h"
#include "tests/support/DiscImage.h"
#include "tools/iso/IsoTree.h"
#include "tools/mkdisc/PackArchive.h"
#include "tools/rig/DemoFigures.h"
#include "tools/wad/PackWriter.h"
#include "world/weather/World_StartUp.h"

// The machine ends with status (0: the body passed); -> its result.
inline host::RunResult RunSkinnedMachine(const wad::PackWriter& pack, const std::function<void()>& body,
                                         int status = 0) {
  iso::Tree disc;
  mkdisc::AddPackArchive(disc, pack);
  // The fake client's track ("fake") has track information (all zero), as every track
  // must: the pit crew reads it.
  disc.AddFile("tracks\\skomaninf\\fake.bin", std::vector<std::uint8_t>(1824, 0));
  const host::RunResult r = testsupport::RunMachineWithDisc("world_skinned", &disc, {}, [&] {
    Sys_StartUp();
    Render_StartUp();
    Hud_StartUp();
    World_StartUp();
    iop_Modules::Get();
    con_Console::Get()->Init();
    if (Renderer::Get()->Init() != 1) return 1;
    fs_FileSystem::Get().AddArchive(mkdisc::kPackArchiveName);
    body();
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
  EXPECT_EQ(r.status, status) << r.text;
  return r;
}

inline void AddFigureFiles(wad::PackWriter& pack, const rig::Figure& figure, const std::string& textureFolder = "") {
  for (auto& [name, data] : rig::FigureFiles(figure, textureFolder)) pack.Add(name, std::move(data));
}
