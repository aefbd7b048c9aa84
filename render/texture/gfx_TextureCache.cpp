/*
 * Keeps one entry per file name, holding its handle and a reference count, in a vector. Load looks
 * the name up with Find and adds a reference on a hit; otherwise it loads the record by the name's
 * stem and appends a new entry. CreateDynamic enters blank textures, each under a newly numbered
 * name, in the same way. ReleaseRef drops a count and destroys the handle through the renderer at
 * zero, while FlushAll destroys every handle whatever its count. The singleton and the dynamic
 * counter are file-level state that ForgetMachine resets without freeing anything.
 */
#include "render/texture/gfx_TextureCache.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "render/device/Renderer.h"
#include "render/texture/Texture.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureRecord.h"

namespace {

gfx_TextureCache* s_Cache = nullptr;
int s_DynamicCounter = 69;

// Compares exactly n characters; Find makes sure both strings are at least that long before
// calling.
bool EqualNoCase(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Passed as a gfx_Image so that the renderer's release destroys the handle through the virtual
// destructor.
void Destroy(gfx_Texture* handle) {
  gfx_Image* image = handle;
  Renderer::Get()->ReleaseImage(&image);
}

}  // namespace

gfx_TextureCache* gfx_TextureCache::Get() {
  if (!s_Cache) s_Cache = new gfx_TextureCache;
  return s_Cache;
}

void gfx_TextureCache::ForgetMachine() {
  s_Cache = nullptr;
  s_DynamicCounter = 69;
}

// Reserving 256 entries means push_back does not reallocate until there are more than 256; a
// pointer returned by Find stays valid only until the next push_back or erase.
gfx_TextureCache::gfx_TextureCache() { m_Records.reserve(256); }

gfx_TextureCache::~gfx_TextureCache() { FlushAll(); }

gfx_TextureCache::Record* gfx_TextureCache::Find(const char* name) {
  // A record matches when the names agree without regard to case up to name's
  // extension (its last four characters) and the record's name has "." right there.
  // mend: for a name shorter than four characters the compared length went negative;
  // such a name is compared whole.
  const std::size_t length = std::strlen(name);
  for (Record& r : m_Records) {
    if (length < 4) {
      if (std::strlen(r.name) == length && EqualNoCase(r.name, name, length)) return &r;
      continue;
    }
    // Example: "x.tga" has length 5 and stem 1, so the record "X.dmp" matches, because 'X' equals
    // 'x' without regard to case and name[1] is '.'.
    const std::size_t stem = length - 4;
    if (std::strlen(r.name) > stem && EqualNoCase(r.name, name, stem) && r.name[stem] == '.') return &r;
  }
  return nullptr;
}

gfx_Texture* gfx_TextureCache::Load(const char* name, int slot) {
  // mend: the name was copied into its 200-character field unchecked; a longer name
  // is refused.
  if (!name || std::strlen(name) >= kNameSize) {
    std::printf("gfx_TextureCache: name too long\n");
    return nullptr;
  }
  if (Record* r = Find(name)) {
    r->refCount += 1;
    return r->handle;
  }
  char stem[kNameSize];
  // The copy fits, because the check above refused any name of kNameSize characters or more.
  std::strcpy(stem, name);
  // Only the last extension is cut: "a.b.tga" becomes "a.b".
  if (char* dot = std::strrchr(stem, '.')) *dot = 0;
  gfx_TextureRecord* record = Texture_FindOrCreate(stem, 0, 1);
  if (!record) return nullptr;
  // A negative slot means the round-robin constructor picks the slot.
  gfx_Texture* handle = slot < 0 ? new gfx_Texture(record) : new gfx_Texture(record, slot);
  Record entry{};
  std::strcpy(entry.name, name);
  entry.handle = handle;
  entry.refCount = 1;
  m_Records.push_back(entry);
  return handle;
}

gfx_Texture* gfx_TextureCache::CreateDynamic(int width, int height) {
  char name[kNameSize];
  // The counter advances even when the blank texture cannot be made, so each name is used once.
  std::snprintf(name, sizeof name, "dynamic%d.tga", s_DynamicCounter++);
  gfx_TextureRecord* record = Texture_CreateBlank(name, width, height, 0, 1);
  if (!record) return nullptr;
  gfx_Texture* handle = new gfx_Texture(record);
  Record entry{};
  std::strcpy(entry.name, name);
  entry.handle = handle;
  entry.refCount = 1;
  m_Records.push_back(entry);
  return handle;
}

int gfx_TextureCache::ReleaseRef(gfx_Texture** holder) {
  for (std::size_t i = 0; i < m_Records.size(); ++i) {
    if (m_Records[i].handle != *holder) continue;
    // A count at or below zero erases the entry before the handle is destroyed, and the function
    // returns at once, so the shifted vector is not walked any further.
    if (--m_Records[i].refCount <= 0) {
      gfx_Texture* handle = m_Records[i].handle;
      m_Records.erase(m_Records.begin() + static_cast<std::ptrdiff_t>(i));
      Destroy(handle);
    }
    *holder = nullptr;
    return 1;
  }
  return 0;
}

// Works on a local copy of the pointer, so the caller's pointer is not nulled, and the result is
// dropped.
void gfx_TextureCache::Release(gfx_Texture* texture) { ReleaseRef(&texture); }

void gfx_TextureCache::SetMode(int mode) { gfx_Texture::SetFilterMode(mode); }

int gfx_TextureCache::GetMode() const { return gfx_Texture::GetFilterMode(); }

void gfx_TextureCache::FlushAll() {
  std::vector<Record> records;
  // The swap leaves m_Records empty while the handles are destroyed; the vector's capacity went
  // with the swap, so it is reserved again afterwards.
  records.swap(m_Records);
  for (Record& r : records) Destroy(r.handle);
  m_Records.reserve(256);
}
