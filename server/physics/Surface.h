// A named physical surface: a console script, run when the surface is made, that sets the
// surface's "static_friction" in the zone named after the file's base name
// ("tarmac::static_friction 1.1"). Surfaces are shared through the surface cache
// (SurfaceCache) by their name's number in the surface-name registry, and listed by the
// surface sets (SurfaceSet, ".sur" files) of the tracks that use them.
//
// The car model does not read surfaces: it takes its surface behaviour from the track
// surface's kinds and the track set-up file. This library stands apart.
#pragma once

class StringTable;

class Surface {
 public:
  static constexpr int kGroupSize = 32;

  // The surface of name nameId in the registry: registers "static_friction" (1.0) in its
  // group, the name's base name, and runs the file of that name as a console script (a
  // missing file leaves 1.0).
  explicit Surface(int nameId);
  // Removes the group from the console.
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int NameId() const { return m_NameId; }
  const char* Name() const { return m_pName; }
  const char* Group() const { return m_Group; }
  float StaticFriction() const { return m_StaticFriction; }

  // The registry of surface names: case-insensitive unique strings, numbered in the
  // order they were first added.
  static StringTable& Names();
  // Frees the registry (program exit).
  static void DestroyNames();
  // host: forgets the previous machine's registry. On the server's start-up list.
  static void ForgetMachine();

 private:
  int m_NameId;
  char* m_pName;  // heap copy of the name
  char m_Group[kGroupSize];
  float m_StaticFriction;
};
