// The surfaces in use, shared by name number (Surface::Names): asking for a number gives
// its surface with one use more, making it on the first request; the last release
// destroys it. One cache, made on first use, destroyed at program exit.
#pragma once

#include <vector>

class Surface;

class SurfaceCache {
 public:
  struct Entry {
    int nameId;
    Surface* surface;  // null when making it failed
    int useCount;
  };

  static SurfaceCache& Get();
  // Destroys the cache and every surface in it (program exit).
  static void Destroy();
  // host: forgets the previous machine's cache. On the server's start-up list.
  static void ForgetMachine();

  // The surface of that name number with one use more.
  Surface* Acquire(int nameId);
  // One use less; at none the surface is destroyed and its entry removed. A surface the
  // cache does not hold is ignored.
  void Release(Surface* surface);
  // Destroys every surface and removes every entry.
  void Clear();
  // True when no entry holds a surface.
  bool IsEmpty() const;
  int Count() const { return static_cast<int>(m_Entries.size()); }
  // The uses of the surface, 0 when the cache does not hold it.
  int UseCount(const Surface* surface) const;

 private:
  SurfaceCache() = default;
  ~SurfaceCache();
  // The factory operation: the surface of that name number, or null.
  static Surface* Make(int nameId);

  std::vector<Entry> m_Entries;
};
