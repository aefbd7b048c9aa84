// The front end's files of the demo disc, under "fife\": the pictures the front-end pages
// name ("textures\NAME.dmp", names without extension as the pages give them), the
// texture pack "FeData\fetex", the flag packet files "FEData\flag<n>" of the flag
// gadgets in their creation order, the eight fonts ("fefonts\NAME.txt" and
// "textures\NAME.dmp") and the track outlines "fedata\trackdat2.bin" and ".kgm".
#pragma once

#include <string>
#include <vector>

#include "tools/font/FontWriter.h"
#include "tools/frontend/FrontEndDataWriter.h"
#include "tools/iso/IsoTree.h"

namespace fedata {

// The pictures: name, size, and for a frame of an animated set how far round the set it
// is (0 to 1).
struct Picture {
  std::string name;
  int width, height;
  double phase = 0.0;
};
const std::vector<Picture>& Pictures();
// The picture of that name as a texture (8-bit, its own palette).
texture::Texture DrawPicture(const Picture& picture);
// The pictures kept in the texture pack (found by name at every entry without a read);
// they are not files of the disc.
const std::vector<std::string>& PackedPictures();

// The flag gadgets' rectangles in the order they are created after a reset of the
// front end's video memory: the language pages' (or MAIN's) two bands and flag.
const std::vector<FlagStrip>& FlagStrips();

// The eight front-end fonts: regions 0 and 1 use FE_small, FE_main, FE_title, FE_huge,
// FE_Count; region 2 FE_japv, FE_japu, FE_japt with the same two digit fonts. extra:
// characters the Japanese fonts must hold besides Latin-1 (region 2's texts).
std::vector<font::FontDesign> FrontEndFonts(const std::u16string& japaneseText);
// The Japanese characters of the language page's title.
const std::u16string& LanguageTitle();

// The outlines of the 17 tracks in calendar order, n points each, from the circuit
// generator's centrelines (the text form's coordinates).
std::vector<Outline> TrackOutlines(int points);
inline constexpr int kDemoOutlinePoints = 120;

// Adds everything, the outlines given (or the circuits' when none are).
void AddFrontEndData(iso::Tree& tree, const std::vector<Outline>& outlines = {});

}  // namespace fedata
