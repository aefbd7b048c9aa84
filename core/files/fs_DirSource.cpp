#include "core/files/fs_DirSource.h"

#include <cstdio>

#include "core/files/cd_File.h"
#include "core/files/io_CdFileStream.h"

fs_DirSource::fs_DirSource(const char* root) {
  // mend: a root longer than the 200 characters kept overran its field; it is now cut
  // to fit, with a message.
  if (std::snprintf(m_Root, sizeof m_Root, "%s", root) >= static_cast<int>(sizeof m_Root)) {
    std::printf("Directory source root too long, cut to '%s'\n", m_Root);
  }
}

// mend: the root and the name were joined in a 208-character buffer without a bound,
// so a long name overran it. A name that does not fit is now reported and not found.
bool fs_DirSource::Join(char* dst, int dstSize, const char* name) const {
  if (std::snprintf(dst, static_cast<std::size_t>(dstSize), "%s%s", m_Root, name) >= dstSize) {
    std::printf("File name too long: '%s%s'\n", m_Root, name);
    return false;
  }
  return true;
}

io_Stream* fs_DirSource::Open(const char* name) {
  char path[208];
  if (!Join(path, sizeof path, name)) return nullptr;
  if (!cd_Exists(path)) return nullptr;
  return new io_CdFileStream(path, nullptr);
}

void* fs_DirSource::Load(const char* name, int* size) {
  char path[208];
  *size = 0;
  if (!Join(path, sizeof path, name)) return nullptr;
  return cd_LoadFile(path, size);
}

void fs_DirSource::List(const char* directory, const char* pattern, std::vector<char*>& names) {
  // The disc offers no listings: a directory source contributes no names.
  char path[208];
  if (Join(path, sizeof path, directory)) cd_ListDirectory(path);
}
