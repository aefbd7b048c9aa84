// The fonts, shared by name (without regard to case) through the resource cache.
#pragma once

#include "core/files/res_Cache.h"
#include "render/text/Font.h"

class FontCache : public res_Cache<Font> {
 public:
  // The singleton, made on first use.
  static FontCache* Get();
  // Destroys the singleton (program exit): every font still held is deleted.
  static void Destroy();
  // host: forgets the previous machine's cache (its memory went with it).
  static void ForgetMachine();

  // The font of that name with one use more (made on the first request); null for a
  // name the cache refuses.
  Font* Acquire(const char* name) { return res_Cache<Font>::Get(name); }

 protected:
  Font* Create(const char* name) override { return new Font(name); }
};
