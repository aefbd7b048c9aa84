/*
 * Holds a list of entries, each with a name number and a use count. Acquire searches the list in
 * order and either adds a use or makes the surface and appends a new entry. Release takes a use
 * away and deletes the surface at zero. The cache itself is a global that is made on first use.
 */
#include "server/physics/SurfaceCache.h"

#include "server/physics/Surface.h"

namespace {

SurfaceCache* s_pCache = nullptr;

}  // namespace

SurfaceCache& SurfaceCache::Get() {
  if (s_pCache == nullptr) s_pCache = new SurfaceCache;
  return *s_pCache;
}

void SurfaceCache::Destroy() {
  delete s_pCache;
  s_pCache = nullptr;
}

void SurfaceCache::ForgetMachine() { s_pCache = nullptr; }

SurfaceCache::~SurfaceCache() { Clear(); }

Surface* SurfaceCache::Make(int nameId) { return new Surface(nameId); }

Surface* SurfaceCache::Acquire(int nameId) {
  for (Entry& entry : m_Entries) {
    if (entry.nameId == nameId) {
      // A surface that failed to be made stays listed as a null entry with a count of 0, so later
      // requests for that number return null and are not tried again.
      if (entry.surface != nullptr) entry.useCount += 1;
      return entry.surface;
    }
  }
  Surface* surface = Make(nameId);
  m_Entries.push_back(Entry{nameId, surface, surface != nullptr ? 1 : 0});
  return surface;
}

void SurfaceCache::Release(Surface* surface) {
  if (surface == nullptr) return;
  for (std::size_t i = 0; i < m_Entries.size(); ++i) {
    if (m_Entries[i].surface != surface) continue;
    // Example: after two Acquires, the first Release leaves a count of 1 and the second erases the
    // entry and deletes the surface.
    if (--m_Entries[i].useCount <= 0) {
      m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(i));
      delete surface;
    }
    return;
  }
}

void SurfaceCache::Clear() {
  while (!m_Entries.empty()) {
    Surface* surface = m_Entries.back().surface;
    m_Entries.pop_back();
    delete surface;
  }
  std::vector<Entry>().swap(m_Entries);
}

bool SurfaceCache::IsEmpty() const {
  for (const Entry& entry : m_Entries) {
    if (entry.surface != nullptr) return false;
  }
  return true;
}

int SurfaceCache::UseCount(const Surface* surface) const {
  for (const Entry& entry : m_Entries) {
    if (entry.surface == surface) return entry.useCount;
  }
  return 0;
}
