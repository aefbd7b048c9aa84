/*
 * Keeps one shared LOD model cache, made by Get on first use and deleted by Destroy, while
 * ForgetMachine drops the pointer without deleting. LoadModel opens name with ".vif", loads it,
 * and reports a missing file or refused model (with the level the loader gave) through
 * FatalErrorScreen.
 */
#include "render/mesh/LodMeshCache.h"

#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"
#include "core/system/FatalErrorScreen.h"

namespace {
LodMeshCache* s_LodMeshCache = nullptr;
}

LodMeshCache* LodMeshCache::Get() {
  if (!s_LodMeshCache) s_LodMeshCache = new LodMeshCache;
  return s_LodMeshCache;
}

void LodMeshCache::Destroy() {
  delete s_LodMeshCache;
  s_LodMeshCache = nullptr;
}

void LodMeshCache::ForgetMachine() { s_LodMeshCache = nullptr; }

LodMeshModel* LodMeshCache::LoadModel(const char* name) {
  io_Stream* stream = fs_FileSystem::Get().OpenWithExtension(name, ".vif");
  if (!stream) FatalErrorScreen("Error: couldn't load %s\n", name);
  int level = 0;
  LodMeshModel* model = LodMeshModel::Load(stream, name, &level);
  delete stream;
  if (!model) FatalErrorScreen("Corrupt model LOD %d in %s\n\nCheck media.", level, name);
  return model;
}
