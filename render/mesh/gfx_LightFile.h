// Light lists (".lts"): named points (lamp positions) that their owner matches by
// name. File (little-endian): s32 count, then count records {s32 name length, the
// name's bytes, 16 words: f32 x, y, z of the position, then 13 words kept as they are}.
// A missing file gives an empty list; so does one whose count or a name length does
// not fit (names hold 199 characters).
#pragma once

#include "platform/ee/eetypes.h"

class gfx_LightFile {
 public:
  static constexpr int kNameSize = 200;
  struct Record {
    char name[kNameSize];
    u32 words[16];
  };

  explicit gfx_LightFile(const char* path);
  gfx_LightFile(const gfx_LightFile&) = delete;
  gfx_LightFile& operator=(const gfx_LightFile&) = delete;
  ~gfx_LightFile();

  int Count() const { return m_Count; }
  const Record& Get(int i) const { return m_pRecords[i]; }
  // The record of that name (exact), or null.
  const Record* Find(const char* name) const;

 private:
  s32 m_Count = 0;
  Record* m_pRecords = nullptr;
};
