/*
 * Keeps one surface-set cache, made on its first Get; Create loads the set on a name's first
 * request.
 */
#include "server/physics/SurfaceSetCache.h"

namespace {

SurfaceSetCache* s_pCache = nullptr;

}  // namespace

SurfaceSetCache* SurfaceSetCache::Get() {
  if (s_pCache == nullptr) s_pCache = new SurfaceSetCache;
  return s_pCache;
}

void SurfaceSetCache::Destroy() {
  delete s_pCache;
  s_pCache = nullptr;
}

// Drops the pointer without deleting the cache it pointed to.
void SurfaceSetCache::ForgetMachine() { s_pCache = nullptr; }

SurfaceSet* SurfaceSetCache::Create(const char* name) {
  auto* set = new SurfaceSet;
  set->Load(name);
  return set;
}
