#include "server/race/trk_GridPositions.h"

#include <cstdio>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"

trk_GridPositions::trk_GridPositions(const char* track, const char* set) {
  std::snprintf(m_Name, sizeof m_Name, "%s_%s", track, set);
  std::snprintf(m_Path, sizeof m_Path, "tracks\\grids\\%s.pos", m_Name);
  Load();
}

int trk_GridPositions::Load() {
  m_Positions.clear();
  m_Damaged = false;
  io_Stream* stream = fs_FileSystem::Get().Open(m_Path);
  m_Found = stream != nullptr;
  if (stream == nullptr) return 0;
  Read(stream, m_Path);
  delete stream;
  return 1;
}

bool trk_GridPositions::ReadEntries(io_Stream* stream, const char* label, std::vector<trk_Position>& entries) {
  entries.clear();
  unsigned header = 0;
  unsigned count = 0;
  if (stream->Available() < 8) {
    std::fprintf(stderr, "Position set %s is too short for its count\n", label);
    return false;
  }
  stream->Read(&header, 4);
  stream->Read(&count, 4);
  // mend: the array was resized to the file's count as it stood and that many entries
  // read, past the end of a short file. The entries the file holds are read.
  const int available = stream->Available();
  const unsigned whole = static_cast<unsigned>(available > 0 ? available : 0) / 16;
  const bool sound = count <= whole;
  if (!sound) {
    std::fprintf(stderr, "Position set %s: %u entries counted, %u in the file\n", label, count, whole);
    count = whole;
  }
  entries.resize(count);
  if (count > 0) stream->Read(entries.data(), static_cast<int>(count * 16));
  return sound;
}
