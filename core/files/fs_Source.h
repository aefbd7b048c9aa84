// A source of files for the file system: a directory on the disc (fs_DirSource) or a
// pack archive (pak_Archive).
#pragma once

#include <vector>

class io_Stream;

class fs_Source {
 public:
  virtual ~fs_Source() = default;

  // A new stream over the file of that relative name, or null when this source lacks it.
  virtual io_Stream* Open(const char* name) = 0;
  // A new heap block (Mem_Free it) holding the whole file, or null; *size receives its
  // length.
  virtual void* Load(const char* name, int* size) = 0;
  // Appends to names the names this source lists for directory (copies on the heap that
  // belong to the caller; free them with Mem_Free).
  virtual void List(const char* directory, const char* pattern, std::vector<char*>& names) = 0;
};
