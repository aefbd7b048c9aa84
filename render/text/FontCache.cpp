/*
 * Keeps the single font cache: it is made on first Get, deleted by Destroy, and dropped undeleted
 * by ForgetMachine.
 */
#include "render/text/FontCache.h"

namespace {
FontCache* s_FontCache = nullptr;
}

FontCache* FontCache::Get() {
  if (!s_FontCache) s_FontCache = new FontCache;
  return s_FontCache;
}

void FontCache::Destroy() {
  delete s_FontCache;
  s_FontCache = nullptr;
}

void FontCache::ForgetMachine() { s_FontCache = nullptr; }
