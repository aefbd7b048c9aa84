// Fuzzes the simple mesh reader (".msh"): any bytes give either no meshes or meshes
// whose texture indices name one of the file's textures, whose triangles lie inside the
// block read for them, and each with its packet built; the textures the file names are
// missing, so none loads.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/FuzzSupport.h"
#include "render/mesh/gfx_SimpleMesh.h"
#include "render/scene/scn_DeferredRelease.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A mesh's packet must fit the packet builder's half buffer (128 KB), or the game stops
  // on the fatal error screen by design: about 600 triangles, a 115 KB file.
  if (size > 64 * 1024) return 0;
  fuzz::StartHeap();
  fuzz::ServeFiles({{"props\\fuzz.msh", data, size}});
  {
    gfx_SimpleMesh mesh("props\\fuzz.msh", "props\\tex");
    for (int i = 0; i < mesh.Count(); ++i) {
      const gfx_SimpleMesh::Mesh& m = mesh.GetMesh(i);
      if (m.textureIndex >= static_cast<std::uint32_t>(mesh.Count()) || m.packet == nullptr) __builtin_trap();
      if (mesh.GetTexture(i).texture != nullptr) __builtin_trap();
      if (m.triangleCount > 0) {
        volatile std::uint8_t last = m.triangles[m.triangleCount * gfx_SimpleMesh::kTriangleBytes - 1];
        (void)last;
      }
    }
  }
  Scene_FlushFreeList();  // the packets, handed to the deferred release list
  return 0;
}
