// Fuzzes the animation set's readers. The first byte chooses: 0 a keyframe file for
// (second byte) nodes, evaluated into a node list at frames in and out of range; 1 an
// "animation.def" text; 2 an "animation.set" text.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/console/tok_Reader.h"
#include "core/files/io_MemoryStream.h"
#include "core/memory/mem_Heap.h"
#include "fuzz/support/FuzzSupport.h"
#include "render/model/Animation.h"
#include "render/model/Model.h"

namespace {

void Keyframes(const std::uint8_t* data, int size, int nodes) {
  Animation* a = Anim_ReadKeyframes(data, size, nodes, "fuzz");
  if (!a) return;
  if (a->frameCount < 1 || 4 + static_cast<long long>(a->frameCount) * nodes * 44 > size) __builtin_trap();
  // A model of one node fewer than the set claims, played through a state.
  AnimSet set{};
  set.nodeCount = nodes;
  set.animationCount = 1;
  Animation* slot = a;
  set.animations = &slot;
  AnimState st{};
  st.set = &set;
  st.current = 0;
  st.queued = -1;
  st.cachedAnimation = st.cachedFrame = -1;
  st.cache = new float[static_cast<std::size_t>(nodes) * 14]();
  ModelInfo info{};
  info.anim = &st;
  info.root = Model_NewNode();
  ModelNode* last = info.root;
  for (int k = 0; k + 1 < nodes; ++k) {
    last->next = Model_NewNode();
    last->next->parent = last;
    last->child = last->next;
    last = last->next;
  }
  for (const float x : {-5.0f, 0.0f, 0.5f, static_cast<float>(a->frameCount), 1e30f}) Model_ApplyAnimation(&info, x);
  Model_Update(&info);
  for (ModelNode* n = info.root; n;) {
    ModelNode* next = n->next;
    Model_FreeNode(n);
    n = next;
  }
  delete[] st.cache;
  Anim_FreeAnimation(a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  if (size < 2) return 0;
  if (data[0] == 0) {
    Keyframes(data + 2, static_cast<int>(size - 2), data[1] % 20);
    return 0;
  }
  auto* copy = static_cast<std::uint8_t*>(Mem_Alloc(static_cast<int>(size)));
  std::memcpy(copy, data + 1, size - 1);
  tok_Reader* reader = tok_Reader::OpenStream(new io_MemoryStream(copy, static_cast<int>(size - 1), false));
  if (data[0] == 1) {
    AnimSet set{};
    if (Anim_ReadDefinition(reader, &set) && (set.nodeCount < 0 || !std::memchr(set.name, 0, sizeof set.name)))
      __builtin_trap();
  } else {
    int count = -1;
    AnimSetEntry* entries = Anim_ReadSetEntries(reader, &count);
    if (count < 0 || count > static_cast<int>(size)) __builtin_trap();
    for (int i = 0; i < count; ++i)
      if (!std::memchr(entries[i].name, 0, sizeof entries[i].name)) __builtin_trap();
    delete[] entries;
  }
  tok_Reader::Close(reader);
  Mem_Free(copy);
  return 0;
}
