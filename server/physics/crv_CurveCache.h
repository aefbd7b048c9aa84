// Curve sets shared by file name (without regard to case), so that the server and the
// client of a session use the same loaded set: the first request reads name + ".crv",
// every request counts a use, the last release deletes the set. A missing file is
// remembered with a null set.
#pragma once

#include "core/files/res_Cache.h"
#include "server/physics/crv_CurveSet.h"

class crv_CurveCache : public res_Cache<crv_CurveSet> {
 public:
  // The cache, made on first use.
  static crv_CurveCache* Get();
  // Deletes the cache and every set in it (program exit); later releases do nothing.
  static void Destroy();
  // host: forgets the previous machine's cache (its memory went with that machine).
  static void ForgetMachine();

  // The set of that name with one use more, or null.
  crv_CurveSet* Acquire(const char* name) { return res_Cache<crv_CurveSet>::Get(name); }

 protected:
  crv_CurveSet* Create(const char* name) override;
};
