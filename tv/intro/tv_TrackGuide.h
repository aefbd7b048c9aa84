// The track guide's pictures by the track's "introNo" (0-16): the guide name and which of
// the nine slots (rows a, b, c of columns 1, 2, 3) have a picture. Slot (row r, column c)
// is bit r x 3 + c of the mask; its picture is "skins\textures\tracks\" + name + "_" +
// row letter + column digit + ".tga". The disc generator paints the same slots.
#pragma once

struct tv_TrackGuide {
  const char* name;
  unsigned slots;
};

inline constexpr int tv_kTrackGuides = 17;

namespace tv_guide {
// The mask of a list of slots such as "b1 b2 c3".
constexpr unsigned Slots(const char* list) {
  unsigned mask = 0;
  for (const char* p = list; p[0] != '\0' && p[1] != '\0'; ++p) {
    if (p[0] >= 'a' && p[0] <= 'c' && p[1] >= '1' && p[1] <= '3')
      mask |= 1u << ((p[0] - 'a') * 3 + (p[1] - '1'));
  }
  return mask;
}
}  // namespace tv_guide

inline constexpr tv_TrackGuide tv_kTrackGuideTable[tv_kTrackGuides] = {
    {"australia", tv_guide::Slots("b1 b2 b3 c1 c2 c3")},
    {"austria", tv_guide::Slots("a1 b1 b2 c1 c2")},
    {"spa", tv_guide::Slots("a1 a2 b1 b2 b3 c2 c3")},
    {"brazil", tv_guide::Slots("b1 b2 b3 c1 c2")},
    {"britain", tv_guide::Slots("a1 a2 a3 b1 b2 b3 c1 c2")},
    {"canada", tv_guide::Slots("b1 b2 c1 c2 c3")},
    {"europe", tv_guide::Slots("a1 a2 a3 b1 b2 c1")},
    {"france", tv_guide::Slots("a2 b2 b3 c2 c3")},
    {"germany", tv_guide::Slots("a2 a3 b1 b2 b3 c1 c2")},
    {"hungary", tv_guide::Slots("a1 a2 b1 b2 c1 c2")},
    {"italy", tv_guide::Slots("b1 b2 c1 c2 c3")},
    {"japan", tv_guide::Slots("a1 b1 b2 c2 c3")},
    {"malaysia", tv_guide::Slots("a1 a2 b1 b2 b3 c1 c2 c3")},
    {"monaco", tv_guide::Slots("a2 b1 b2 c1")},
    {"imola", tv_guide::Slots("a1 b1 b2 b3 c1 c2 c3")},
    {"spain", tv_guide::Slots("b1 b2 b3 c1 c2 c3")},
    {"usa", tv_guide::Slots("a2 a3 b1 b2 b3 c1 c2 c3")},
};
