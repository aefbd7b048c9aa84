// The texture cache: where the game's code outside the model loaders gets textures by
// file name. The same name asked twice gives the same handle with one reference more;
// names match without regard to case and to their three-letter extension ("x.tga"
// finds "X.dmp"). Textures are loaded by the name's stem ("x" for "x.tga", whose files
// are "x.dmp" or "x.clt0" on) as managed textures on a VRAM slot, except 256 x 256
// ones, which take a shared page and stay resident. Main thread only.
#pragma once

#include <vector>

#include "platform/ee/eetypes.h"

class gfx_Texture;

class gfx_TextureCache {
 public:
  static constexpr int kNameSize = 200;  // with the terminator

  struct Record {
    char name[kNameSize];
    gfx_Texture* handle;
    s32 refCount;
  };

  // The singleton, made on first use.
  static gfx_TextureCache* Get();
  // host: forgets the previous machine's cache (its memory went with it).
  static void ForgetMachine();

  gfx_TextureCache(const gfx_TextureCache&) = delete;
  gfx_TextureCache& operator=(const gfx_TextureCache&) = delete;
  // Destroys every handle.
  virtual ~gfx_TextureCache();

  // The handle of name, loaded on VRAM slot `slot` (or the next round-robin slot 0-7
  // when slot < 0) when it is not cached; null when it cannot be loaded or the name is
  // too long (199 characters at most).
  gfx_Texture* Load(const char* name, int slot);
  // A one-level 8-bit texture of that size, named "dynamic%d.tga" (from 69 on), on the
  // round-robin slot; its owner writes its pixels and palette.
  gfx_Texture* CreateDynamic(int width, int height);
  // One reference less on *holder's handle (destroyed at 0) and *holder nulled: 1; 0
  // for a handle the cache does not hold (holder unchanged).
  int ReleaseRef(gfx_Texture** holder);
  void Release(gfx_Texture* texture);
  // Filtering of handles built from now on: 1 bilinear with mip-maps, 0 point sampling.
  void SetMode(int mode);
  int GetMode() const;
  // Destroys every handle whatever its count, and empties the cache.
  void FlushAll();
  void Shutdown() {}

  int Count() const { return static_cast<int>(m_Records.size()); }
  const Record& RecordAt(int i) const { return m_Records[static_cast<std::size_t>(i)]; }

 private:
  gfx_TextureCache();
  Record* Find(const char* name);

  std::vector<Record> m_Records;
};
