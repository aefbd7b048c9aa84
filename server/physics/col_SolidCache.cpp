/*
 * Lazily made solid-shape cache; Create opens name with ".sld" and reads it into a new shape,
 * returning null when the file is missing or refused.
 */
#include "server/physics/col_SolidCache.h"

#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"

namespace {

col_SolidCache* s_pCache = nullptr;

}  // namespace

col_SolidCache* col_SolidCache::Get() {
  if (s_pCache == nullptr) s_pCache = new col_SolidCache;
  return s_pCache;
}

void col_SolidCache::Destroy() {
  delete s_pCache;
  s_pCache = nullptr;
}

void col_SolidCache::ForgetMachine() { s_pCache = nullptr; }

col_SolidShape* col_SolidCache::Create(const char* name) {
  io_Stream* stream = fs_FileSystem::Get().OpenWithExtension(name, ".sld");
  if (stream == nullptr) return nullptr;
  auto* shape = new col_SolidShape;
  if (!shape->Read(stream, name)) {
    delete shape;
    shape = nullptr;
  }
  // The stream is deleted on both paths, since the shape does not keep it.
  delete stream;
  return shape;
}
