// The debug text console's built-in font: 5 x 7 pixel glyphs for the printable ASCII
// characters 0x20..0x7e, one byte per row (top row first), bit 4 the leftmost pixel.
#pragma once

#include <cstdint>

namespace host::gslib {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

// The glyph of c; characters outside 0x20..0x7e get the glyph of '?'.
const std::uint8_t* DebugGlyph(char c);

}  // namespace host::gslib
