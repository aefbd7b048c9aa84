/*
 * Keeps the one shared vertex-format record. SetAttribute rewrites one word and rebuilds the OR
 * word, ComposePrim adds AA1 when word 2 is nonzero, and ForgetMachine restores the start record.
 */
#include "render/queue/gfx_VertexFormat.h"

#include <cassert>

namespace {

constexpr gfx_VertexFormat kStartFormat = {{3, 8, 0, 0, 0, 0, 0, 0, 0}, 3 | 8};

}  // namespace

gfx_VertexFormat g_VertexFormat = kStartFormat;

void VertexFormat_ForgetMachine() { g_VertexFormat = kStartFormat; }

void VertexFormat_SetAttribute(int index, s32 value) {
  assert(index >= 0 && index < 9);
  g_VertexFormat.attributes[index] = value;
  // The OR is rebuilt from all nine words instead of OR-ing in the new value, so clearing a word
  // also clears its bits from the combined word.
  s32 combined = 0;
  for (s32 a : g_VertexFormat.attributes) combined |= a;
  g_VertexFormat.combined = combined;
}

u32 VertexFormat_ComposePrim(u32 basePrim) {
  return g_VertexFormat.attributes[kVertexFormatAntialias] != 0 ? (basePrim | 0x80) : basePrim;
}
