// Fuzzes the landscape loader through the preparation of its trees: any bytes, read as a
// ".cod" file, either give no landscape (nothing kept: no texture stays loaded, no light
// stays listed) or a landscape whose trees are drawn from a fixed view without leaving
// the blob. Each input runs on a fresh machine.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/maths/Matrix44.h"
#include "core/memory/mem_Heap.h"
#include "core/system/sys_StartUp.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
#include "render/landscape/LandscapeRenderable.h"
#include "render/landscape/LandscapeTree.h"
#include "render/light/light_List.h"
#include "render/queue/gfx_Frustum.h"
#include "render/texture/Texture.h"
#include "render/texture/TextureManager.h"
#include "render/texture/TextureRegisters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  host::MachineOptions options;
  const host::RunResult r = host::RunMachine(options, [data, size] {
    Sys_StartUp();
    Render_StartUp();
    TextureManager_ResetVram(1);
    TextureManager_BuildTex1Packets();
    fuzz::ServeFiles({{"f\\land.cod", data, size}});
    LandscapeRenderable* landscape = LandscapeRenderable::Load("f\\land");
    if (!landscape) {
      if (Texture_FirstRecord() != nullptr || light_List::Get()->Count() != 0) __builtin_trap();
      return 0;
    }
    auto* frustum = static_cast<gfx_Frustum*>(Mem_AllocAligned(sizeof(gfx_Frustum), 16));
    gfx_Frustum::Build(*frustum, Matrix44::kIdentity, 1.0f, 1000.0f, 0.4636476f);
    const float camera[3] = {0, 0, 0};
    for (int root = 0; root < LandscapeRenderable::kRootCount; ++root) {
      LandscapeItem_Clear();
      LandscapeTree_Draw(landscape->Root(root), camera, *frustum);
      const u8* blob = landscape->Blob();
      const u8* end = blob + landscape->BlobBytes();
      for (int i = 0; i < LandscapeItem_Count(); ++i) {
        const LandscapeItem& item = LandscapeItem_Items()[i];
        const u8* packet = static_cast<const u8*>(item.packet);
        if (packet < blob || packet >= end || item.textures < blob || item.textures >= end) __builtin_trap();
        for (const u8* t = item.textures; *t; ++t)
          if (*t > landscape->TextureCount()) __builtin_trap();
      }
    }
    Mem_Free(frustum);
    delete landscape;
    return 0;
  });
  // Refusals print; nothing may stop the machine.
  if (r.status != 0) {
    std::fprintf(stderr, "%s\n", r.text.c_str());
    __builtin_trap();
  }
  return 0;
}
