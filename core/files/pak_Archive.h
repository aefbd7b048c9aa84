// The pack archive: a file source serving files out of one pack file.
//
// Layout (little-endian): 4 bytes not interpreted; the entry count N; N directory
// entries of 16 bytes {name hash (Str_PathHash of the relative name), data offset from
// the start of the pack, size, stored size}; then the entries' data. An entry whose
// stored size equals its size is raw; any other is compressed (pak_Decompress).
//
// After each load the archive positions its stream at the next entry, so loads in
// directory order need no seek of their own. Main thread only.
#pragma once

#include "core/files/fs_Source.h"
#include "platform/ee/eetypes.h"

struct pak_Entry {
  u32 m_Hash;
  u32 m_Offset;
  u32 m_Size;
  u32 m_StoredSize;
};

class pak_Archive : public fs_Source {
 public:
  // Opens the pack through the file system (with the sources it has now) and reads its
  // directory. A pack that is missing or does not fit its file has no entries, and every
  // lookup fails.
  explicit pak_Archive(const char* packName);
  // Over a pack already open as stream (the archive owns it; null for none). The stream
  // must be readable in place (Map) for compressed entries.
  pak_Archive(const char* packName, io_Stream* stream);
  ~pak_Archive() override;
  pak_Archive(const pak_Archive&) = delete;
  pak_Archive& operator=(const pak_Archive&) = delete;

  // A new memory stream owning the block Load gives, or null.
  io_Stream* Open(const char* name) override;
  // A new heap block with the file, or null. A raw entry's block is rounded up to a
  // multiple of 8 bytes.
  void* Load(const char* name, int* size) override;
  // "tracks\", "Teams" and "Drivers" (any case) list the circuits, teams and drivers.
  void List(const char* directory, const char* pattern, std::vector<char*>& names) override;

  int EntryCount() const { return m_EntryCount; }

 private:
  // Reads and checks the directory; false (with a message) when it does not fit the
  // pack.
  bool ReadDirectory();

  char m_Name[201];
  io_Stream* m_pStream = nullptr;
  int m_PackSize = 0;
  int m_EntryCount = 0;
  pak_Entry* m_pEntries = nullptr;
  int m_Current = 0;  // the entry the stream stands at
};
