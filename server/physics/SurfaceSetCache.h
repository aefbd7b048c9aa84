// The surface sets in use, by ".sur" name without extension (without regard to case):
// the first request for a name loads the set. One cache, made on first use, destroyed at
// program exit (before the surface cache, whose surfaces the sets hold).
#pragma once

#include "core/files/res_Cache.h"
#include "server/physics/SurfaceSet.h"

class SurfaceSetCache : public res_Cache<SurfaceSet> {
 public:
  static SurfaceSetCache* Get();
  // Destroys the cache and every set in it (program exit).
  static void Destroy();
  // host: forgets the previous machine's cache. On the server's start-up list.
  static void ForgetMachine();

  // The set of that name (a missing file gives an empty set).
  SurfaceSet* Acquire(const char* name) { return res_Cache<SurfaceSet>::Get(name); }
  // Destroys every set.
  void Clear() {
    while (Count() > 0) Erase(0);
  }

 protected:
  SurfaceSet* Create(const char* name) override;
};
