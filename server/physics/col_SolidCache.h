// Solid shapes shared by name (without regard to case): the first request for a name
// reads name + ".sld", every request counts a use, the last release deletes the shape.
// A name whose file is missing or refused is remembered with a null shape and not
// looked for again. The names asked for are a car model's path followed by "_body",
// "_ffin", "_bfin" or "_nose".
#pragma once

#include "core/files/res_Cache.h"
#include "server/physics/col_SolidShape.h"

class col_SolidCache : public res_Cache<col_SolidShape> {
 public:
  // The cache, made on first use.
  static col_SolidCache* Get();
  // Deletes the cache and every shape in it (program exit); later releases do nothing.
  static void Destroy();
  // host: forgets the previous machine's cache (its memory went with that machine).
  static void ForgetMachine();

  // The shape of that name with one use more, or null.
  col_SolidShape* Acquire(const char* name) { return res_Cache<col_SolidShape>::Get(name); }

 protected:
  col_SolidShape* Create(const char* name) override;
};
