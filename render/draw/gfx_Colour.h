// The engine's shared colours, four bytes R, G, B, A each.
#pragma once

#include "platform/ee/eetypes.h"

// Named colours stored as four bytes in R, G, B, A order, with alpha 255 for opaque. Every
// constant is inline constexpr, so all including files share one definition. The greys step by 64
// from 63 to 191, and kHalfGrey pairs mid-grey with alpha 127.
struct gfx_Colour {
  u8 r, g, b, a;
};

namespace gfx_Colours {

inline constexpr gfx_Colour kBlack{0, 0, 0, 255};
inline constexpr gfx_Colour kBlue{0, 0, 255, 255};
inline constexpr gfx_Colour kGreen{0, 255, 0, 255};
inline constexpr gfx_Colour kRed{255, 0, 0, 255};
inline constexpr gfx_Colour kCyan{0, 255, 255, 255};
inline constexpr gfx_Colour kMagenta{255, 0, 255, 255};
inline constexpr gfx_Colour kYellow{255, 255, 0, 255};
inline constexpr gfx_Colour kWhite{255, 255, 255, 255};
inline constexpr gfx_Colour kLightGrey{191, 191, 191, 255};
inline constexpr gfx_Colour kGrey{127, 127, 127, 255};
inline constexpr gfx_Colour kDarkGrey{63, 63, 63, 255};
inline constexpr gfx_Colour kHalfGrey{127, 127, 127, 127};  // half-transparent

}  // namespace gfx_Colours
