/*
 * Holds the single curve cache, made on first request, and reads each set the cache asks for from
 * name plus ".crv".
 */
#include "server/physics/crv_CurveCache.h"

#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"

namespace {

crv_CurveCache* s_pCache = nullptr;

}  // namespace

crv_CurveCache* crv_CurveCache::Get() {
  if (s_pCache == nullptr) s_pCache = new crv_CurveCache;
  return s_pCache;
}

void crv_CurveCache::Destroy() {
  delete s_pCache;
  s_pCache = nullptr;
}

void crv_CurveCache::ForgetMachine() { s_pCache = nullptr; }

crv_CurveSet* crv_CurveCache::Create(const char* name) {
  io_Stream* stream = fs_FileSystem::Get().OpenWithExtension(name, ".crv");
  if (stream == nullptr) return nullptr;
  auto* set = new crv_CurveSet;
  // The set is returned even when Read fails, and then holds only the curves read before the bad
  // one.
  set->Read(stream, name);
  delete stream;
  return set;
}
