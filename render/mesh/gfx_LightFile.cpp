/*
 * Reads a light list into an array of fixed-size records, which Find searches by exact name, one
 * record at a time. The constructor checks each count against the bytes still in the stream before
 * it reads them. On any mismatch it frees the records, so Count stays zero and Find returns null.
 */
#include "render/mesh/gfx_LightFile.h"

#include <cstdio>
#include <cstring>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"

gfx_LightFile::gfx_LightFile(const char* path) {
  io_Stream* stream = fs_FileSystem::Get().Open(path);
  if (!stream) return;
  s32 count = 0;
  // mend: the count and the name lengths were trusted; a list whose numbers do not fit
  // the file is refused whole.
  bool ok = stream->Available() >= 4;
  if (ok) stream->Read(&count, 4);
  // Each record takes at least 68 bytes, 4 for its name length and 64 for its words, so 680 bytes
  // left in the stream allow at most 10 records.
  ok = ok && count >= 0 && count <= stream->Available() / 68;
  if (ok) m_pRecords = new Record[count > 0 ? count : 1]();
  for (s32 i = 0; ok && i < count; ++i) {
    s32 length = 0;
    ok = stream->Available() >= 4;
    if (ok) stream->Read(&length, 4);
    ok = ok && length >= 0 && length < kNameSize && stream->Available() >= length + 64;
    if (!ok) break;
    stream->Read(m_pRecords[i].name, length);
    m_pRecords[i].name[length] = 0;
    stream->Read(m_pRecords[i].words, 64);
  }
  delete stream;
  if (!ok) {
    std::printf("gfx_LightFile: %s is corrupt\n", path);
    delete[] m_pRecords;
    m_pRecords = nullptr;
    return;
  }
  m_Count = count;
}

gfx_LightFile::~gfx_LightFile() { delete[] m_pRecords; }

const gfx_LightFile::Record* gfx_LightFile::Find(const char* name) const {
  for (s32 i = 0; i < m_Count; ++i)
    if (std::strcmp(m_pRecords[i].name, name) == 0) return &m_pRecords[i];
  return nullptr;
}
