// The surfaces a track uses, listed in a ".sur" file, little-endian:
//   version    int     11
//   count      int     entries that follow
//   entries    count x {int n; n bytes}: a surface file name of at most 31 bytes, without
//              terminator, relative to the folder of the ".sur" file
// Each surface comes from the surface cache; a set holds one use of each of its surfaces
// and gives them back when it is destroyed.
#pragma once

#include <string>
#include <vector>

class Surface;
class io_Stream;

class SurfaceSet {
 public:
  static constexpr int kVersion = 11;
  static constexpr int kMaxNameLength = 31;

  SurfaceSet() = default;
  // Releases every surface to the surface cache.
  ~SurfaceSet();
  SurfaceSet(const SurfaceSet&) = delete;
  SurfaceSet& operator=(const SurfaceSet&) = delete;

  // Reads name + ".sur" and takes each surface it lists from the surface cache, under the
  // ".sur" file's folder followed by the entry's name. A missing file gives an empty set;
  // a version other than 11 is reported and the reading goes on.
  void Load(const char* name);
  // The entry names of a ".sur" file, in order, and its version. Reading stops at the
  // first damaged entry (a length below 0 or above 31, or past the end of the file),
  // which is reported with label: false then, with the names before it kept.
  static bool ReadEntries(io_Stream* stream, const char* label, int& version, std::vector<std::string>& names);

  int Count() const { return static_cast<int>(m_Surfaces.size()); }
  Surface* At(int i) const { return m_Surfaces[static_cast<std::size_t>(i)]; }

 private:
  std::vector<Surface*> m_Surfaces;
};
