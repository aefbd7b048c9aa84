// A fresh machine with the core and rendering modules started, for the frame-cycle
// tests: the body runs as the main thread (priority 32). The disc holds the I/O
// processor's software besides the test's files (the frame end makes the pad manager).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/files/cd_File.h"
#include "core/console/con_Console.h"
#include "core/memory/mem_Heap.h"
#include "core/files/fs_FileSystem.h"
#include "core/files/pak_Decompress.h"
#include "core/iop/iop_Modules.h"
#include "core/system/sys_StartUp.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
#include "render/queue/gfx_HwCodes.h"
#include "tools/iso/IsoTree.h"
#include "tests/support/DiscImage.h"

inline host::RunResult RunFrameMachine(const std::function<void()>& body, const iso::Tree* disc = nullptr) {
  return testsupport::RunMachineWithDisc("render_frame", disc, {}, [&] {
    Sys_StartUp();
    Render_StartUp();
    iop_Modules::Get();  // as the program's entry does, before the first frame
    con_Console::Get()->Init();
    body();
    return 0;
  });
}

// A GIF packet in console memory (GIF tag, A+D) that draws one untextured sprite over
// the logical rectangle at depth z, for RenderDevice_RefGifPacket.
inline const void* MakeSpritePacket(int x0, int y0, int x1, int y1, u32 colour, u32 z) {
  u64* q = static_cast<u64*>(Mem_AllocAligned(5 * 16, 16));
  const u64 words[10] = {gfx::GifTag(4, true, false, 0, 1), gfx::kGifRegsAd,
                         6, gfx::kGsPrim,
                         colour, gfx::kGsRgbaq,
                         gfx::ScreenXyz(x0, y0) | u64{z} << 32, gfx::kGsXyz2,
                         gfx::ScreenXyz(x1, y1) | u64{z} << 32, gfx::kGsXyz2};
  for (int i = 0; i < 10; ++i) q[i] = words[i];
  return q;
}
