// Fuzzes the model description parser: any text gives no model or a node tree whose
// list and links agree, which updates and is freed whole. Texts naming a skin entry
// are passed over: a skin loads its mesh through the scene, which needs a machine.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <strings.h>

#include "core/console/tok_Reader.h"
#include "core/files/io_MemoryStream.h"
#include "core/memory/mem_Heap.h"
#include "fuzz/support/FuzzSupport.h"
#include "render/model/Model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (strcasestr(text.c_str(), "skin") != nullptr || strcasestr(text.c_str(), "mesh") != nullptr) return 0;
  auto* copy = static_cast<std::uint8_t*>(Mem_Alloc(static_cast<int>(size) + 1));
  std::memcpy(copy, data, size);
  tok_Reader* reader = tok_Reader::OpenStream(new io_MemoryStream(copy, static_cast<int>(size), false));
  ModelInfo* m = Model_ParseDescription(reader, "fuzz", "");
  tok_Reader::Close(reader);
  Mem_Free(copy);
  if (m) {
    int count = 0;
    for (ModelNode* n = m->root; n; n = n->next) {
      if (n != m->root && !n->parent) __builtin_trap();  // every listed node is linked
      if (++count > 1 << 20) __builtin_trap();
    }
    Model_Update(m);
    Model_Destroy(m);
  }
  return 0;
}
