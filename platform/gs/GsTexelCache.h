// Texture levels kept decoded (internal to the GS model): the texels of a level as
// RGBA8 rows, so that the span kernels fetch a texel with one load instead of working
// out its place in memory and looking up its CLUT entry.
//
// A decoded level is kept with a copy of the memory blocks it was decoded from and
// the CLUT colours it used. It is handed out again while none of its pages has been
// written since it was last checked (GsPages.h), or, after such a write, when its
// blocks still hold the copied bytes (in the bits its texels come from: the formats in
// the top bits of words share the rest with a buffer) and the colours are the same: a texture sent again
// into the same place gives the same level without decoding it again, and textures
// that take turns in one place keep a decoded level each.
#pragma once

#include "platform/gs/GsTexture.h"

#include <cstdint>

namespace host::gs::detail {

// The largest level kept decoded, in texels.
inline constexpr int kMaxDecodedTexels = 256 * 256;

// The texels of a level as DecodeLevel gives them, or null for a level larger than
// kMaxDecodedTexels. lut: the CLUT colours of an indexed format (entry i the colour of
// index i), unused for the others; lutStamp names those colours (the same stamp, the
// same colours), so that a level that matched them once is not compared again. The
// texels stay valid until the next call of TrimDecodedLevels; one word more follows
// the last texel, so that two texels may be read at once anywhere in the level.
//
// For an indexed format, *quads (when quads is not null) is set to the level's index
// quads, valid as long as the texels, else to null: the word at (u, v) (row v at
// v * width) holds the CLUT indices of texels (u, v), (u + 1, v), (u, v + 1) and
// (u + 1, v + 1) in its bytes from the lowest, the coordinates past the last column
// or row wrapping to the first (a bilinear filter's four texels with repeat).
const std::uint32_t* DecodedLevel(const TextureUnit& t, int level, const std::uint32_t* lut, std::uint64_t lutStamp,
                                  const std::uint32_t** quads = nullptr);

// Drops the levels used least lately while the cache holds more than its budget.
void TrimDecodedLevels();

}  // namespace host::gs::detail
