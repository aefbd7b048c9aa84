// The vertex-format record shared by immediate drawing and the packet builder: nine
// attribute words and a tenth that is always the OR of the nine, so that "any
// attribute set" is one test.
#pragma once

#include "platform/ee/eetypes.h"

struct gfx_VertexFormat {
  s32 attributes[9];
  s32 combined;  // attributes[0] | ... | attributes[8]
};

// The attribute that asks for anti-aliased (AA1) blended primitives.
inline constexpr int kVertexFormatAntialias = 2;

extern gfx_VertexFormat g_VertexFormat;

// Sets one attribute word and recomputes the combined word.
void VertexFormat_SetAttribute(int index, s32 value);
// The PRIM word for a base PRIM under the current record: AA1 (0x80) added when the
// anti-aliasing attribute is set.
u32 VertexFormat_ComposePrim(u32 basePrim);
// host: a fresh machine starts with the program's own record again (no anti-aliasing),
// whatever the previous machine of this process set. On the render start-up list.
void VertexFormat_ForgetMachine();
