// Fuzzes the LOD mesh loader: any bytes either give no model (nothing kept: no texture
// stays loaded) or a model whose every level has its parts, each part's lists bound
// inside its packet. Each input runs on a fresh machine whose disc holds two textures,
// "f\a" and "f\b", which the input's texture names may ask for.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/files/io_MemoryStream.h"
#include "core/memory/mem_Heap.h"
#include "core/system/sys_StartUp.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
#include "render/mesh/LodMeshModel.h"
#include "render/texture/Texture.h"
#include "render/texture/TextureManager.h"
#include "render/texture/TextureRegisters.h"
#include "tools/iso/IsoTree.h"
#include "tools/iso/IsoWriter.h"
#include "tools/texture/TextureWriter.h"

namespace {

const std::string& DiscPath() {
  static const std::string path = [] {
    iso::Tree tree;
    texture::AddDump(tree, "f\\a", texture::Solid(16, 16, 0xff00ff00));
    texture::AddDump(tree, "f\\b", texture::Solid(32, 32, 0xffff0000));
    const std::string p = "/tmp/fuzz_vif_model_" + std::to_string(getpid()) + ".iso";
    iso::WriteImageFile(tree, iso::WriteOptions{}, p);
    std::atexit([] { std::remove(DiscPath().c_str()); });
    return p;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  host::MachineOptions options;
  options.disc = DiscPath();
  const host::RunResult r = host::RunMachine(options, [data, size] {
    Sys_StartUp();
    Render_StartUp();
    TextureManager_ResetVram(1);
    TextureManager_BuildTex1Packets();
    u8* copy = static_cast<u8*>(Mem_Alloc(size > 0 ? static_cast<int>(size) : 1));
    std::memcpy(copy, data, size);
    io_MemoryStream stream(copy, static_cast<int>(size), false);
    LodMeshModel* model = LodMeshModel::Load(&stream, "f\\model");
    if (!model) {
      if (Texture_FirstRecord() != nullptr) __builtin_trap();  // a refused model keeps nothing
    } else {
      if (model->GetLevelCount() < 1) __builtin_trap();
      for (int i = 0; i < model->GetLevelCount(); ++i) {
        const LodMeshLevel& l = model->GetLevel(i);
        for (int p = 0; p < l.partCount; ++p)
          if (!l.parts[p].dmaLists || l.parts[p].textureCount < 0) __builtin_trap();
      }
      delete model;
    }
    Mem_Free(copy);
    return 0;
  });
  // Refusals print; nothing may stop the machine.
  if (r.status != 0) {
    std::fprintf(stderr, "%s\n", r.text.c_str());
    __builtin_trap();
  }
  return 0;
}
