// The string table of one language: numbered strings of 16-bit characters.
//
// A string file (little-endian):
//   u32 format      1 = 8-bit characters, 2 = 16-bit characters
//   u32 N           the number of strings
//   u32 offset[N+1] string i occupies the pool bytes offset[i] .. offset[i+1]; offset[0]
//                   is the pool's first byte in these numbers
//   pool            offset[N] - offset[0] bytes
// Format 1 holds the strings' bytes back to back without terminators; format 2 holds
// 16-bit characters, each string followed by a 16-bit 0 that its offsets include.
// Either way the loaded table holds every string widened and terminated.
#pragma once

#include "core/text/str_WString.h"
#include "platform/ee/eetypes.h"

class io_Stream;

class loc_StringFile {
 public:
  loc_StringFile() = default;
  ~loc_StringFile();
  loc_StringFile(const loc_StringFile&) = delete;
  loc_StringFile& operator=(const loc_StringFile&) = delete;

  // Prints "Loading strings from <name>" and loads the file through the file system. A
  // file that cannot be opened, of another format, or whose counts and offsets do not
  // fit it, gives an empty table.
  void Load(const char* name);
  // Loads the table from an open stream (the stream stays the caller's); false, with
  // an empty table, when the data is not a string table.
  bool Read(io_Stream* stream);

  // String i, terminated; an empty string for an id the table does not hold.
  const wchar16* Get(int i) const;
  // Characters of string i without the terminator; 0 for an id the table lacks.
  int Length(int i) const;
  int Count() const { return static_cast<int>(m_Count); }
  u32 Format() const { return m_Format; }

 private:
  void Clear();

  u32 m_Format = 0;
  u32 m_Count = 0;
  u32* m_pOffsets = nullptr;
  wchar16* m_pPool = nullptr;
};
