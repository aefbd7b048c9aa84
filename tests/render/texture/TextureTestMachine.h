// A fresh machine with the core, the file system over a test disc and the render
// device set up, for the texture, font and drawing tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "core/files/cd_File.h"
#include "core/files/fs_FileSystem.h"
#include "core/files/pak_Decompress.h"
#include "core/system/sys_StartUp.h"
#include "platform/display/Display.h"
#include "platform/gs/Gs.h"
#include "platform/gs/GsMemory.h"
#include "platform/host/Host.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/device/Render_StartUp.h"
#include "tools/iso/IsoTree.h"
#include "tests/support/DiscImage.h"
#include "tools/texture/TextureWriter.h"

// Runs body on a fresh machine with the disc (and the I/O processor's software, which
// the frame end's pad manager starts) in the drive; with init set the render
// device is set up first (GS, DMA semaphore, VRAM slots in race mode, TEX1 tables).
inline host::RunResult RunTextureMachine(const iso::Tree& disc, const std::function<void()>& body, bool init = true) {
  return testsupport::RunMachineWithDisc("render_texture", &disc, {}, [&] {
    Sys_StartUp();
    Render_StartUp();
    if (init && RenderDevice_Init() != 1) return 1;
    body();
    return 0;
  });
}

// A texture whose index at (x, y) of level l is a pattern of its own.
inline texture::Texture PatternTexture(int width, int height, int levels, bool packed = false) {
  texture::Texture t;
  for (int i = 0; i < 256; ++i)
    t.palette[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i) | static_cast<std::uint32_t>(255 - i) << 8 |
                                             0x40u << 16 | 0xffu << 24;
  for (int l = 0; l < levels; ++l) {
    texture::Level level;
    level.width = width >> l;
    level.height = height >> l;
    level.packed = packed;
    for (int y = 0; y < level.height; ++y)
      for (int x = 0; x < level.width; ++x) level.indices.push_back(static_cast<std::uint8_t>(x * 7 + y * 13 + l * 31));
    t.levels.push_back(level);
  }
  return t;
}

// The GS memory holds level l of t as PSMT8 (or PSMT8H) at block, buffer width tbw?
inline int DifferingTexels(const texture::Level& level, std::uint32_t psm, std::uint32_t block, std::uint32_t tbw) {
  int differing = 0;
  for (int y = 0; y < level.height; ++y)
    for (int x = 0; x < level.width; ++x)
      differing += host::gs::ReadPixel(psm, block, tbw, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) !=
                   level.indices[static_cast<std::size_t>(y * level.width + x)];
  return differing;
}

// The palette in VRAM (16 x 16 PSMCT32 at block): entry i where the GS's CLUT load
// finds it, with its alpha halved.
inline int DifferingPaletteEntries(const texture::Palette& palette, std::uint32_t block) {
  int differing = 0;
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t x = static_cast<std::uint32_t>((i & 7) | ((i & 0x10) >> 1));
    const std::uint32_t y = static_cast<std::uint32_t>(((i >> 5) << 1) | ((i >> 3) & 1));
    const std::uint32_t c = palette[static_cast<std::size_t>(i)];
    const std::uint32_t expected = (c & 0x00ffffff) | ((c >> 24) / 2) << 24;
    differing += host::gs::ReadPixel(0x00, block, 1, x, y) != expected;
  }
  return differing;
}
