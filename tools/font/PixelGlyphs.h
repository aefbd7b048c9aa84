// A small pixel design of Latin text, drawn glyph by glyph here: the HUD's and the menus'
// text on the 256-row picture, where lines stand 6 rows apart.
//
// Every glyph is kRows rows high. Capitals and figures fill rows 0 to 4 (the baseline is
// under row 4); small letters have an x-height of 4 rows (1 to 4) and descend into rows 5
// and 6. An accented capital keeps to the same 5 rows: its letter is drawn 4 rows high
// under a mark of lighter ink (the cedilla's C stands on its mark), so a line of capitals,
// marks included, inks 5 rows and leaves a clear row above the next line. Accented small
// letters have their mark in row 0 clear of the letter.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace font {

struct PixelGlyph {
  int width = 0;                  // ink columns; the advance is one more
  std::vector<std::string> rows;  // kRows strings of width characters (Coverage)
};

struct PixelDesign {
  static constexpr int kRows = 7;
  static constexpr int kCapRows = 5;  // rows above the baseline
  static constexpr int kMarkCoverage = 144;
  std::map<char16_t, PixelGlyph> glyphs;
  // '#' full ink, '+' the marks' lighter ink, anything else none.
  static int Coverage(char pixel) { return pixel == '#' ? 255 : pixel == '+' ? kMarkCoverage : 0; }
};

// ASCII, the Latin-1 letters and the inverted marks that open a Spanish question or
// exclamation.
const PixelDesign& SmallPixelDesign();

}  // namespace font
