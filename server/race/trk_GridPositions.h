// A set of fixed placements on a track: the starting grid ("grid"), the pit boxes
// ("pits") or the trackside cameras ("cameras"). Entry i is the place of grid slot,
// pit box or camera i.
//
// File "tracks\grids\<track>_<set>.pos", little-endian: a word (not used), the count
// (unsigned), then count entries {x, y, z, heading}. The heading is an angle in radians
// about the vertical axis: forward is (sin h, 0, cos h).
#pragma once

#include <vector>

class io_Stream;

struct trk_Position {
  float x;
  float y;
  float z;
  float heading;
};
static_assert(sizeof(trk_Position) == 16);

class trk_GridPositions {
 public:
  // name = track + "_" + set, path = "tracks\grids\" + name + ".pos"; then Load.
  trk_GridPositions(const char* track, const char* set);
  trk_GridPositions(const trk_GridPositions&) = delete;
  trk_GridPositions& operator=(const trk_GridPositions&) = delete;
  virtual ~trk_GridPositions() = default;

  // Empties the set and reads the file: 1, or 0 when it is missing (the set stays
  // empty).
  virtual int Load();
  // Reads the entries of an open file (the caller keeps the stream). A file shorter
  // than its count says gives the whole entries it holds, with a message on stderr
  // naming label: false, and the set is damaged.
  bool Read(io_Stream* stream, const char* label) {
    m_Damaged = !ReadEntries(stream, label, m_Positions);
    return !m_Damaged;
  }
  // The same into entries, which it replaces.
  static bool ReadEntries(io_Stream* stream, const char* label, std::vector<trk_Position>& entries);

  // Whether the last Load found the file, and whether the last read found it cut short:
  // a set too small for its use is then refused naming the file as it is.
  bool Found() const { return m_Found; }
  bool Damaged() const { return m_Damaged; }

  const char* GetName() const { return m_Name; }
  const char* GetPath() const { return m_Path; }
  int Count() const { return static_cast<int>(m_Positions.size()); }
  const trk_Position& At(int i) const { return m_Positions[static_cast<std::size_t>(i)]; }

 private:
  char m_Path[200];
  char m_Name[40];
  std::vector<trk_Position> m_Positions;
  bool m_Found = false;
  bool m_Damaged = false;
};
