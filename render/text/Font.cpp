#include "render/text/Font.h"

#include <cstdio>
#include <cstring>

#include "core/files/fs_FileSystem.h"
#include "core/maths/math_Float.h"
#include "core/memory/mem_Heap.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureCache.h"

Font::Font(const char* name) {
  // mend: the name was copied into its 64-character field unchecked; a longer name
  // gives a font without glyphs instead of an overrun (a cut name would load another
  // font's files).
  m_NameFits = name && std::strlen(name) < sizeof m_Name;
  if (m_NameFits)
    std::strcpy(m_Name, name);
  else
    std::printf("Font: name too long\n");
  Load();
  m_YOffset = 0.0f;
}

Font::~Font() {
  if (m_pTexture) gfx_TextureCache::Get()->ReleaseRef(&m_pTexture);
}

void Font::ReadMetrics(const char* text, int size) {
  m_Glyphs.clear();
  m_LineHeight = 0;
  char* copy = new char[size + 1];
  std::memcpy(copy, text, static_cast<std::size_t>(size));
  copy[size] = 0;
  // Lines end at a line feed or the end of the text.
  char* line = copy;
  char* const end = copy + size;
  auto nextLine = [&]() -> char* {
    if (line > end) return nullptr;
    char* start = line;
    char* lf = static_cast<char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
    if (lf) {
      *lf = 0;
      line = lf + 1;
    } else {
      line = end + 1;
    }
    return start;
  };
  int count = 0;
  if (char* first = nextLine()) std::sscanf(first, "%d", &count);
  float heights = 0.0f;
  // mend: the count was trusted, so a count above the lines in the file read past the
  // text; only the lines there are read.
  for (int i = 0; i < count; ++i) {
    char* l = nextLine();
    if (!l) break;
    float f[10];
    int code = 0;
    if (std::sscanf(l, "%f %f %f %f %f %f %f %f %f %f %d", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7],
                    &f[8], &f[9], &code) != 11)
      continue;
    m_Glyphs.emplace(code, Font_Glyph{f[0], f[1], f[2], f[3], f[8], f[9]});
    heights += f[1];
  }
  delete[] copy;
  // mend: a file without glyphs divided by zero here; such a font has height 0.
  if (!m_Glyphs.empty()) m_LineHeight = Float_ToInt(heights / static_cast<float>(m_Glyphs.size()));
}

void Font::Load() {
  if (!m_NameFits) return;
  char file[kNameSize + 8];
  std::snprintf(file, sizeof file, "%s.txt", m_Name);
  int size = 0;
  void* text = fs_FileSystem::Get().Load(file, &size);
  if (!text) {
    // On stderr: without its metrics the font draws nothing where its texts should be.
    std::fprintf(stderr, "%s failed to load\n", file);
    return;
  }
  ReadMetrics(static_cast<const char*>(text), size);
  Mem_Free(text);
  if (m_Glyphs.empty()) return;
  std::snprintf(file, sizeof file, "%s.tga", m_Name);
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  cache->SetMode(0);
  m_pTexture = cache->Load(file, -1);
  cache->SetMode(1);
  // mend: the texture coordinates were scaled by the texture's size even when the
  // texture had failed to load (a null dereference); such a font keeps its glyphs and
  // draws nothing. It says so on stderr, naming its picture, as a font without its
  // metrics does: otherwise its texts are blank with nothing to say why. The font cache
  // shares a font by name, so this is said once each time the font is loaded (the HUD's
  // fonts once a race), not for each text.
  if (!m_pTexture) {
    std::fprintf(stderr, "%s.dmp failed to load\n", m_Name);
    return;
  }
  const float w = static_cast<float>(m_pTexture->GetWidth());
  const float h = static_cast<float>(m_pTexture->GetHeight());
  for (auto& [code, g] : m_Glyphs) {
    g.u0 *= w;
    g.u1 *= w;
    g.v0 *= h;
    g.v1 *= h;
  }
}

const Font_Glyph* Font::FindGlyph(int code) const {
  const auto it = m_Glyphs.find(code);
  return it == m_Glyphs.end() ? nullptr : &it->second;
}
