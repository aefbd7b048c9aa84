#include "frontend/font/FEGFont.h"

#include <cstdio>
#include <cstring>

#include "core/memory/mem_Heap.h"
#include "core/system/Region.h"
#include "frontend/gadget/fe_Draw.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_Texture.h"
#include "render/texture/Texture.h"
#include "render/texture/gfx_TextureRecord.h"

FEGFont* g_FeFonts[FEGFont::kSlots] = {};
u32 g_TextColour = 0xFFFFFF;
FEGFont* g_CurrentFont = nullptr;

namespace {

constexpr const char* kFontNames[2][FEGFont::kSlots] = {
    {"FE_small", "FE_main", "FE_title", "FE_huge", "FE_Count"},
    {"FE_japv", "FE_japu", "FE_japt", "FE_huge", "FE_Count"},
};

// A field truncated to an integer. mend: a value past the integer range (or not a
// number) was converted as it was, which has no defined result; it is held at +-2^20,
// past any glyph.
int Truncate(float v) {
  if (!(v > -1048576.0f)) return v != v ? 0 : -1048576;
  if (v > 1048576.0f) return 1048576;
  return static_cast<int>(v);
}

bool HasGap(int code) {
  if (g_Region != 2) return true;
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

}  // namespace

FEGFont::FEGFont() = default;

FEGFont::~FEGFont() { Mem_Free(m_pGlyphs); }

bool FEGFont::ReadGlyphs(const char* data, int size, int textureWidth, int textureHeight) {
  // A copy with a terminator after it, cut into lines: the file need not end with a
  // line feed, and nothing is read past its end.
  char* text = static_cast<char*>(Mem_Alloc(size + 1));
  std::memcpy(text, data, static_cast<std::size_t>(size));
  text[size] = '\0';
  int lines = 0;
  for (int i = 0; i < size; ++i) {
    if (text[i] == '\n') {
      text[i] = '\0';
      ++lines;
    }
  }
  if (size > 0 && data[size - 1] != '\n') ++lines;
  const bool read = ParseLines(text, size, lines, textureWidth, textureHeight);
  Mem_Free(text);
  return read;
}

bool FEGFont::ParseLines(char* text, int size, int lines, int textureWidth, int textureHeight) {
  int count = 0;
  if (lines == 0 || std::sscanf(text, "%d", &count) != 1) {
    std::printf("FEGFont:Create: %s has no glyph count\n", m_Name);
    return false;
  }
  // mend: the count was trusted, so a negative count sized the glyph table wrongly and a
  // count beyond the file's lines parsed past the end of the text; a negative count is
  // refused and a larger one reads the lines there are.
  if (count < 0) {
    std::printf("FEGFont:Create: %s has a glyph count of %d\n", m_Name, count);
    return false;
  }
  if (count > lines - 1) {
    std::printf("FEGFont:Create: %s lists %d glyphs in %d lines\n", m_Name, count, lines - 1);
    count = lines - 1;
  }
  m_pGlyphs = static_cast<Glyph*>(Mem_Alloc((count + 1) * static_cast<int>(sizeof(Glyph))));
  if (!m_pGlyphs) {
    std::printf("FEGFont:Create: Out Of Memory\n");
    return false;
  }
  std::memset(m_pGlyphs, 0, static_cast<std::size_t>(count + 1) * sizeof(Glyph));
  m_Count = count;
  const char* line = text;
  const char* end = text + size;
  for (int i = 1; i <= count; ++i) {
    line += std::strlen(line) + 1;
    if (line >= end) break;
    float f[10] = {};
    int code = 0;
    std::sscanf(line, "%f %f %f %f %f %f %f %f %f %f %d", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7],
                &f[8], &f[9], &code);
    Glyph& g = m_pGlyphs[i];
    g.width = Truncate(f[0]);
    g.height = Truncate(f[1]) + 1;
    g.gap = HasGap(code) ? 1 : 0;
    g.left = Truncate(f[2] * static_cast<float>(textureWidth) * 16.0f);
    g.top = Truncate(f[3] * static_cast<float>(textureHeight) * 16.0f);
    g.right = Truncate(f[8] * static_cast<float>(textureWidth) * 16.0f);
    g.bottom = Truncate(f[9] * static_cast<float>(textureHeight) * 16.0f);
    if (g.height > m_Height) m_Height = g.height;
    if (g.width > m_Widest) m_Widest = g.width;
    m_Map[static_cast<u16>(code)] = i;
  }
  // The fallback: as wide as the letter f, as high as the font.
  const Glyph& f = Lookup('f');
  m_pGlyphs[0] = {f.width, m_Height, 0, 0, 0, 0, f.gap};
  return true;
}

FEGFont* FEGFont::Create(const char* name) {
  // mend: the name was copied into the font's 64 bytes without a bound; a longer name is
  // refused.
  if (!name || std::strlen(name) >= static_cast<std::size_t>(kNameSize)) {
    std::printf("FEGFont:Create: font name too long\n");
    return nullptr;
  }
  char path[96];
  std::snprintf(path, sizeof path, "fefonts\\%s.txt", name);
  int size = 0;
  char* text = static_cast<char*>(fe_OpenFile(path, &size));
  if (!text) {
    std::printf("FEGFont:Create: %s is missing\n", path);
    return nullptr;
  }
  FEGFont* font = new FEGFont;
  std::strcpy(font->m_Name, name);
  std::snprintf(path, sizeof path, "fife/textures/%s", name);
  font->m_pTexture = Texture_FindOrCreate(path, 1, 0);
  if (!font->m_pTexture) {
    std::printf("FEGFont:Create: texture %s does not load\n", path);
    Mem_Free(text);
    delete font;
    return nullptr;
  }
  const bool read = font->ReadGlyphs(text, size, font->m_pTexture->width, font->m_pTexture->height);
  Mem_Free(text);
  if (!read) {
    Free(font);
    return nullptr;
  }
  return font;
}

int FEGFont::Init() {
  const int set = g_Region == 2 ? 1 : 0;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (g_FeFonts[slot]) continue;
    g_FeFonts[slot] = Create(kFontNames[set][slot]);
    if (!g_FeFonts[slot]) {
      std::printf("FEGFont:Init: Failed To Create Font\n");
      return 0;
    }
  }
  g_TextColour = 0xFFFFFF;
  g_CurrentFont = g_FeFonts[2];
  return 1;
}

void FEGFont::Free(FEGFont* font) {
  if (!font) return;
  if (font->m_pTexture) Texture_Release(font->m_pTexture);
  font->m_pTexture = nullptr;
  font->m_Map.clear();
  delete font;
}

int FEGFont::Reload(FEGFont* font) {
  if (!font || !font->m_pTexture) return 0;
  char path[96];
  std::snprintf(path, sizeof path, "fife/textures/%s", font->m_Name);
  const int ok = Texture_LoadInto(path, 1, 0, font->m_pTexture);
  if (!ok) std::printf("Unable to reload %s\n", path);
  return ok;
}

const FEGFont::Glyph& FEGFont::Lookup(int code) {
  const int index = m_Map[static_cast<u16>(code)];
  return m_pGlyphs[index >= 0 && index <= m_Count ? index : 0];
}

const char* fe_FontName(int region, int slot) {
  if (slot < 0 || slot >= FEGFont::kSlots) return nullptr;
  return kFontNames[region == 2 ? 1 : 0][slot];
}

void fe_FreeFonts() {
  for (int slot : {3, 1, 2, 0, 4}) {
    FEGFont::Free(g_FeFonts[slot]);
    g_FeFonts[slot] = nullptr;
  }
  g_CurrentFont = nullptr;
}

void fe_SetTextColour(u32 colour) { g_TextColour = colour; }

void fe_SetFont(FEGFont* font) {
  if (font) g_CurrentFont = font;
}

void fe_MeasureText(const char16_t* text, FEGFont* font, int* width, int* height) {
  int w = 0;
  if (font && text) {
    for (const char16_t* c = text; *c; ++c) {
      const FEGFont::Glyph& g = font->Lookup(*c);
      w += g.width + g.gap;
    }
  }
  *width = w;
  *height = font ? font->Height() : 0;
}

bool fe_TextTransition(int mode, int frame, int depth, int alphaByte, int x, int* alpha, int* offset) {
  *alpha = alphaByte;
  *offset = 0;
  const int k = frame - depth;
  if (mode == 0) return true;
  if (mode == 1) {
    if (k >= 10) return false;
    if (k > 0) {
      *alpha = alphaByte * (10 - k) / 10;
      *offset = k;
    }
  } else {
    if (k <= 0) return false;
    if (k < 11) {
      *alpha = alphaByte * k / 10;
      // The text slides towards the side of the screen it stands on.
      *offset = x < 256 ? 10 - k : -(10 - k);
    }
  }
  if (*alpha == 0) *alpha = 1;
  return true;
}

void fe_DrawText(const fe_Gadget* gadget, const char16_t* text, FEGFont* font, int mode, int frame) {
  // The font's texture is resident: uploaded once when it was loaded, its packets freed.
  if (!font || !text || !font->Texture() || font->Texture()->width <= 0) return;
  int alpha = 0, offset = 0;
  if (!fe_TextTransition(mode, frame, gadget->depth, static_cast<int>(gadget->alpha >> 24), gadget->x, &alpha, &offset))
    return;
  // Fading out, every glyph is drawn twice: one pixel to the right, then in place.
  const bool twice = mode == 1;
  // The text sets its texture and the pixel test; it blends with the equation the
  // previous front-end primitive left.
  fe_DrawSetState(font->Texture(), FE_BLEND_KEEP, true, false);
  fe_DrawSetDepthTest(false);
  int pen = gadget->x + offset;
  const int top = gadget->y;
  for (const char16_t* c = text; *c; ++c) {
    const int index = font->GlyphIndex(*c);
    const FEGFont::Glyph& g = font->Lookup(*c);
    if (*c > 32 && index != 0) {
      const u32 y0 = fe_ScreenY(top);
      const u32 y1 = static_cast<u32>((1920 + (top >> 1) + (g.height >> 1)) << 4);
      for (int pass = twice ? 0 : 1; pass < 2; ++pass) {
        const int x = pen + (pass == 0 ? 1 : 0);
        fe_DrawSprite(fe_ScreenX(x), y0, fe_ScreenX(x + g.width), y1, g.left, g.top, g.right + 1, g.bottom + 1,
                      g_TextColour, static_cast<u32>(alpha), true, true);
      }
    }
    pen += g.width + g.gap;
  }
}

void fe_ForgetFonts() {
  for (FEGFont*& font : g_FeFonts) font = nullptr;
  g_CurrentFont = nullptr;
  g_TextColour = 0xFFFFFF;
}
