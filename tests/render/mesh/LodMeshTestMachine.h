// A fresh machine for the LOD mesh tests: the core and rendering modules and the I/O
// processor's modules started, the console initialised, the renderer set up on
// request, and a disc holding one team's car, the default car, the chrome textures and
// the props (built once per process).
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
#include "render/device/Renderer.h"
#include "tests/support/DiscImage.h"
#include "tests/support/GoldenImage.h"
#include "tools/iso/IsoTree.h"
#include "tools/model/CarModels.h"

// The team whose car the test disc holds.
inline constexpr int kTestTeam = 0;

inline const iso::Tree& LodMeshTestDisc() {
  static const iso::Tree tree = [] {
    iso::Tree t;
    model::AddCar(t, model::CarModelStem(kTestTeam), model::TeamColours(kTestTeam));
    model::AddCar(t, model::kDefaultCarStem, model::DefaultCarColours());
    model::AddChromeTextures(t);
    model::AddProps(t);
    return t;
  }();
  return tree;
}

// Runs body on a fresh machine with the disc (the test disc when none is given); with
// init set the renderer is initialised first.
inline host::RunResult RunLodMeshMachine(const std::function<void()>& body, bool init = true,
                                         const iso::Tree* disc = nullptr) {
  return testsupport::RunMachineWithDisc("render_mesh", disc ? disc : &LodMeshTestDisc(), {}, [&] {
    Sys_StartUp();
    Render_StartUp();
    iop_Modules::Get();  // as the program's entry does, before the first frame
    con_Console::Get()->Init();
    if (init && Renderer::Get()->Init() != 1) return 1;
    body();
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
}

inline void ExpectMeshGolden(const host::gs::Picture& picture, const std::string& name) {
  testsupport::ExpectGolden(picture, std::string(VANTRA_MESH_GOLDEN_DIR) + "/" + name);
}
