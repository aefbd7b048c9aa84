// Fuzzes the font metrics reader: any text gives a font whose glyph count is at most
// the count its first line claims and whose line height is 0 without glyphs.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "render/text/Font.h"

namespace {
// A font that reads no files: the metrics are handed to it.
class FuzzFont {
 public:
  static Font* Make() {
    static Font* font = new Font(std::string(80, 'x').c_str());  // a name too long loads nothing
    return font;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  Font* font = FuzzFont::Make();
  font->ReadMetrics(reinterpret_cast<const char*>(data), static_cast<int>(size));
  int claimed = 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::sscanf(text.c_str(), "%d", &claimed);
  if (font->GlyphCount() > 0 && font->GlyphCount() > claimed) __builtin_trap();
  if (font->GlyphCount() == 0 && font->GetLineHeight() != 0) __builtin_trap();
  return 0;
}
