// The TV presentation's pictures, painted with cairo at the texel rectangles the game
// samples and written as ".dmp" textures (alpha on the GS's scale, 128 opaque):
//   skins\textures\hud\classicbits   128 x 128: the gap caption's stripe texel (0, 0),
//                                    the classic panel strip's two pieces, the number
//                                    plate and the lettering of the chequered-flag
//                                    caption (W, I, N, E, R)
//   skins\textures\hud\classicbits2  128 x 128: the chequered-flag caption's picture
//   skins\textures\hud\digitalbits2  128 x 128: the digital panel strip's two pieces
//   screens\Orvel_logo               128 x 128: the broadcaster's logo
//   screens\sg_1, screens\sg_2       128 x 128: the start line seen from either side
//   screens\sg_num                   32 x 32: the number plate of the grid pages
//   skins\textures\tracks\<guide>_<row><column>  128 x 128: the filled slots of each
//                                    circuit's track guide, cut from one 384 x 384
//                                    drawing of its racing line
// Names beginning with "skins" go into the pack (the game asks only the pack for them);
// the screens go onto the disc.
#pragma once

#include <string>
#include <vector>

#include "platform/image/Png.h"

namespace circuit {
struct Circuit;
}
namespace iso {
class Tree;
}
namespace wad {
class PackWriter;
}

namespace tvfiles {

enum Picture { kClassicBits, kClassicBits2, kDigitalBits2, kLogo, kStartLine1, kStartLine2, kNumberPlate, kPictureCount };

// The picture's name without ".tga".
const char* PictureName(int picture);
host::image::Image PaintPicture(int picture);
// The 384 x 384 guide drawing of a circuit (its racing line and timing points), drawn
// within the largest rectangle of the given filled slots (bit r x 3 + c).
host::image::Image PaintGuide(const circuit::Circuit& c, unsigned slots);
// The 128 x 128 piece of a guide drawing at row r, column c (0-2).
host::image::Image GuidePiece(const host::image::Image& guide, int row, int column);

// The caption bitmaps and the guide pictures of the given circuits (by their index in
// the championship, circuits[i] being circuit i) into the pack; the screens onto the disc.
void AddTvPictures(iso::Tree& tree, wad::PackWriter& pack, const std::vector<circuit::Circuit>& circuits);
// The guide pictures of one circuit drawn as the guide of that introduction number.
void AddGuidePictures(wad::PackWriter& pack, const circuit::Circuit& c, int introNo);
// The caption bitmaps and screens alone (no circuits), for tests.
void AddTvBitmaps(iso::Tree& tree, wad::PackWriter& pack);

}  // namespace tvfiles
