#include "server/physics/SurfaceSet.h"

#include <cstdio>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"
#include "core/system/sys_ReportError.h"
#include "core/text/StringTable.h"
#include "core/text/str_Path.h"
#include "platform/ee/eetypes.h"
#include "server/physics/Surface.h"
#include "server/physics/SurfaceCache.h"

SurfaceSet::~SurfaceSet() {
  for (Surface* surface : m_Surfaces) SurfaceCache::Get().Release(surface);
}

bool SurfaceSet::ReadEntries(io_Stream* stream, const char* label, int& version, std::vector<std::string>& names) {
  version = 0;
  s32 header[2] = {0, 0};
  if (stream->Available() < 8) {
    std::printf("Surface set %s.sur is too short for its count\n", label);
    return false;
  }
  stream->Read(header, 8);
  version = header[0];
  const s32 count = header[1];
  for (s32 i = 0; i < count; ++i) {
    s32 length = 0;
    if (stream->Available() < 4) {
      std::printf("Surface set %s.sur ends after %d of its %d surfaces\n", label, i, count);
      return false;
    }
    stream->Read(&length, 4);
    // mend: the name was copied into its 32-byte buffer with the length the file gave,
    // so a longer name wrote past the buffer. A name over 31 bytes, or one the file
    // does not hold, ends the reading; the surfaces before it are kept.
    if (length < 0 || length > kMaxNameLength || length > stream->Available()) {
      std::printf("Surface set %s.sur: surface %d has a name of %d bytes\n", label, i, length);
      return false;
    }
    char name[kMaxNameLength + 1] = {};
    stream->Read(name, length);
    names.emplace_back(name, static_cast<std::size_t>(length));
  }
  return true;
}

void SurfaceSet::Load(const char* name) {
  io_Stream* stream = fs_FileSystem::Get().OpenWithExtension(name, ".sur");
  if (stream == nullptr) return;
  int version = 0;
  std::vector<std::string> names;
  ReadEntries(stream, name, version, names);
  delete stream;
  if (version != kVersion) {
    Sys_ReportError("Failed to load SurfaceSet", "Version was not correct:\nExpected version %d, found %d", kVersion,
                    version);
  }
  char folder[256];
  Str_DirectoryPart(folder, name);
  for (const std::string& entry : names) {
    const int id = Surface::Names().AddUniqueJoined(folder, entry.c_str());
    m_Surfaces.push_back(SurfaceCache::Get().Acquire(id));
  }
}
