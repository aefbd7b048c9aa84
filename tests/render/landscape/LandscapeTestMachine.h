// A fresh machine for the landscape tests (the core and rendering modules and the I/O
// processor's modules started, the console and the renderer initialised, a disc of the
// test's files), small landscapes made with the landscape writer, and a reader of the
// render queue's chain.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/console/con_Console.h"
#include "core/iop/iop_Modules.h"
#include "core/system/sys_StartUp.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
#include "render/device/Renderer.h"
#include "render/queue/gfx_HwCodes.h"
#include "render/queue/gfx_RenderQueue.h"
#include "tests/support/DiscImage.h"
#include "tests/support/GoldenImage.h"
#include "tools/iso/IsoTree.h"
#include "tools/landscape/LandscapeWriter.h"

inline host::RunResult RunLandscapeMachine(const iso::Tree& disc, const std::function<void()>& body) {
  return testsupport::RunMachineWithDisc("render_landscape", &disc, {}, [&] {
    Sys_StartUp();
    Render_StartUp();
    iop_Modules::Get();
    con_Console::Get()->Init();
    if (Renderer::Get()->Init() != 1) return 1;
    body();
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
}

// A level quad from (x0, z0) to (x1, z1) at height y, of texture t (-1: none).
inline std::vector<model::Triangle> LevelQuad(float x0, float z0, float x1, float z1, float y, int t) {
  const auto v = [y](float x, float z, float u, float w) {
    model::Vertex out;
    out.x = x, out.y = y, out.z = z, out.u = u, out.v = w;
    return out;
  };
  return {{{v(x0, z0, 0, 0), v(x1, z0, 1, 0), v(x1, z1, 1, 1)}, t}, {{v(x0, z0, 0, 0), v(x1, z1, 1, 1), v(x0, z1, 0, 1)}, t}};
}

// A leaf: a level quad (sorted or not).
inline landscape::Leaf QuadLeaf(float x0, float z0, float x1, float z1, float y, int t, bool sorted = false) {
  landscape::Leaf leaf;
  leaf.triangles = LevelQuad(x0, z0, x1, z1, y, t);
  leaf.sorted = sorted;
  return leaf;
}

// A one-level texture of one colour.
inline landscape::Texture SolidTexture(const std::string& name, int slot, std::uint32_t rgba) {
  return {name, slot, texture::Solid(16, 16, rgba)};
}

// The files of a landscape added to the disc under stem, split or single.
inline void AddLandscapeFiles(iso::Tree& disc, const std::string& stem, const landscape::Files& files, bool single) {
  if (single) {
    disc.AddFile(stem + ".cod", files.Single());
  } else {
    disc.AddFile(stem + ".co1", files.header);
    disc.AddFile(stem + ".co2", files.blob);
    disc.AddFile(stem + ".co3", files.textures);
  }
  if (!files.lit.empty()) disc.AddFile(stem + ".lit", files.lit);
}

// The addresses of the CALLs in the render queue's current chain, in order.
inline std::vector<std::uint32_t> ChainCalls() {
  std::vector<std::uint32_t> calls;
  const u8* p = gfx_RenderQueue::GetChainStart();
  const u8* end = gfx_RenderQueue::GetCursor();
  while (p < end) {
    std::uint64_t tag;
    std::memcpy(&tag, p, 8);
    const std::uint32_t id = static_cast<std::uint32_t>(tag >> 28) & 7;
    const std::uint32_t qwc = static_cast<std::uint32_t>(tag) & 0xffff;
    if (id == gfx::kDmaCall) {
      calls.push_back(static_cast<std::uint32_t>(tag >> 32));
      p += 16;
    } else {
      p += 16 * (1 + static_cast<std::size_t>(qwc));
    }
  }
  return calls;
}

inline void ExpectLandscapeGolden(const host::gs::Picture& picture, const std::string& name) {
  testsupport::ExpectGolden(picture, std::string(VANTRA_LANDSCAPE_GOLDEN_DIR) + "/" + name);
}
