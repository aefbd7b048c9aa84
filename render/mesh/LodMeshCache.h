// The LOD mesh models, shared by name (without regard to case) through the resource
// cache: the first request loads name + ".vif", the last release destroys the model.
// A missing file is fatal ("Error: couldn't load %s\n"), and so is a file the model
// loader refuses ("Corrupt model LOD %d in %s\n\nCheck media.").
#pragma once

#include "core/files/res_Cache.h"
#include "render/mesh/LodMeshModel.h"

class LodMeshCache : public res_Cache<LodMeshModel> {
 public:
  // The singleton, made on first use.
  static LodMeshCache* Get();
  // Destroys the singleton (program exit): every model still held is destroyed.
  static void Destroy();
  // host: forgets the previous machine's cache (its memory went with it).
  static void ForgetMachine();

  // The model of that name with one use more (loaded on the first request); null for a
  // name the cache refuses.
  LodMeshModel* Acquire(const char* name) { return res_Cache<LodMeshModel>::Get(name); }

  // Loads name + ".vif" as a model (fatal when the file is missing or corrupt). The
  // private copies of LOD mesh instances are loaded through it too, outside the cache.
  static LodMeshModel* LoadModel(const char* name);

 protected:
  LodMeshModel* Create(const char* name) override { return LoadModel(name); }
};
