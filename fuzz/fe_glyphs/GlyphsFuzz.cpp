// Fuzzes the front-end fonts' glyph files: any text is refused or gives a font of no
// more glyphs than it has lines, and every character measures.
#include <cstddef>
#include <cstdint>

#include "frontend/font/FEGFont.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  if (size > (1 << 20)) return 0;
  FEGFont font;
  if (!font.ReadGlyphs(reinterpret_cast<const char*>(data), static_cast<int>(size), 128, 128)) return 0;
  int lines = 0;
  for (std::size_t i = 0; i < size; ++i) lines += data[i] == '\n';
  if (font.Count() < 0 || font.Count() > lines + 1) __builtin_trap();
  const char16_t text[] = {u'A', u'f', 0x3042, 0xffff, 0x8e, 0x9e, 0};
  int w = 0, h = 0;
  fe_MeasureText(text, &font, &w, &h);
  if (h != font.Height()) __builtin_trap();
  return 0;
}
