// A file source over a directory of the disc: a file's disc name is the root followed
// directly by its relative name. It lists no names (the disc offers no listings).
#pragma once

#include "core/files/fs_Source.h"

class fs_DirSource : public fs_Source {
 public:
  // The root (up to 200 characters; may be empty for the disc's root).
  explicit fs_DirSource(const char* root);

  io_Stream* Open(const char* name) override;
  void* Load(const char* name, int* size) override;
  void List(const char* directory, const char* pattern, std::vector<char*>& names) override;

  const char* Root() const { return m_Root; }

 private:
  // root + name into dst; false (with a message) when the joined name is too long.
  bool Join(char* dst, int dstSize, const char* name) const;

  char m_Root[201];
};
