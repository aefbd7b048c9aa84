#include "core/text/loc_StringFile.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"
#include "core/memory/mem_Heap.h"

namespace {

const wchar16 kEmpty[1] = {0};

u32 ReadU32(io_Stream* stream) {
  u8 b[4];
  stream->Read(b, 4);
  return static_cast<u32>(b[0]) | static_cast<u32>(b[1]) << 8 | static_cast<u32>(b[2]) << 16 |
         static_cast<u32>(b[3]) << 24;
}

}  // namespace

loc_StringFile::~loc_StringFile() { Clear(); }

void loc_StringFile::Clear() {
  Mem_Free(m_pOffsets);
  Mem_Free(m_pPool);
  m_pOffsets = nullptr;
  m_pPool = nullptr;
  m_Format = 0;
  m_Count = 0;
}

void loc_StringFile::Load(const char* name) {
  std::printf("Loading strings from %s\n", name);
  Clear();
  io_Stream* stream = fs_FileSystem::Get().Open(name);
  if (stream == nullptr) {
    // The table stays empty, as the game has it; a person is told why every text is
    // blank.
    std::fprintf(stderr, "%s cannot be read: the texts of this language are blank\n", name);
    return;
  }
  Read(stream);
  delete stream;
}

bool loc_StringFile::Read(io_Stream* stream) {
  Clear();
  long long available = stream->Available();
  if (available < 8) return false;
  const u32 format = ReadU32(stream);
  const u32 count = ReadU32(stream);
  available -= 8;
  if (format != 1 && format != 2) return false;

  // mend: the count and the offsets were used as the file gave them, so a damaged file
  // made the loader allocate and read any amount and hand out strings outside the
  // pool. The offsets must now fit the file and rise monotonically (by whole,
  // terminated 16-bit strings in format 2); any other file gives an empty table.
  const auto damaged = [&]() {
    std::printf("String table damaged: %u strings, %lld bytes\n", count, available + 8);
    Clear();
    return false;
  };
  if (static_cast<long long>(count) + 1 > available / 4) return damaged();
  const int offsetCount = static_cast<int>(count) + 1;
  m_pOffsets = static_cast<u32*>(Mem_Alloc(offsetCount * 4));
  if (m_pOffsets == nullptr) return damaged();
  for (int i = 0; i < offsetCount; ++i) m_pOffsets[i] = ReadU32(stream);
  available -= static_cast<long long>(offsetCount) * 4;
  for (u32 i = 0; i < count; ++i) {
    const u32 bytes = m_pOffsets[i + 1] - m_pOffsets[i];
    if (m_pOffsets[i + 1] < m_pOffsets[i]) return damaged();
    if (format == 2 && (bytes < 2 || (bytes & 1) != 0)) return damaged();
  }
  const long long poolBytes = static_cast<long long>(m_pOffsets[count]) - m_pOffsets[0];
  if (poolBytes > available) return damaged();

  const u32 base = m_pOffsets[0];
  if (format == 1) {
    // Each string's bytes widened, followed by a 0 character.
    const long long characters = poolBytes + count;
    if (characters * 2 > INT_MAX) return damaged();
    u8* bytes = static_cast<u8*>(Mem_Alloc(static_cast<int>(poolBytes > 0 ? poolBytes : 1)));
    m_pPool = static_cast<wchar16*>(Mem_Alloc(static_cast<int>(characters > 0 ? characters * 2 : 2)));
    if (bytes == nullptr || m_pPool == nullptr) {
      Mem_Free(bytes);
      return damaged();
    }
    stream->Read(bytes, static_cast<int>(poolBytes));
    wchar16* out = m_pPool;
    for (u32 i = 0; i < count; ++i) {
      for (u32 j = m_pOffsets[i] - base; j < m_pOffsets[i + 1] - base; ++j) *out++ = bytes[j];
      *out++ = 0;
    }
    Mem_Free(bytes);
  } else {
    m_pPool = static_cast<wchar16*>(Mem_Alloc(static_cast<int>(poolBytes > 0 ? poolBytes : 2)));
    if (m_pPool == nullptr) return damaged();
    for (long long j = 0; j < poolBytes / 2; ++j) {
      const int lo = stream->ReadByte();
      const int hi = stream->ReadByte();
      m_pPool[j] = static_cast<wchar16>(lo | hi << 8);
    }
    // Offsets become character positions less one per string before it, so that one
    // rule below finds a string in either format.
    for (u32 i = 1; i <= count; ++i) {
      m_pOffsets[i] = base + (m_pOffsets[i] - base) / 2 - i;
    }
    // Every string ends in its terminator, whatever the file held there.
    for (u32 i = 0; i < count; ++i) {
      m_pPool[m_pOffsets[i + 1] - base + i] = 0;
    }
  }
  m_Format = format;
  m_Count = count;
  return true;
}

const wchar16* loc_StringFile::Get(int i) const {
  // mend: ids were not compared with the count, so an id the table lacks read outside
  // it. Such ids now give an empty string.
  if (i < 0 || static_cast<u32>(i) >= m_Count) return kEmpty;
  return m_pPool + (m_pOffsets[i] - m_pOffsets[0] + static_cast<u32>(i));
}

int loc_StringFile::Length(int i) const {
  if (i < 0 || static_cast<u32>(i) >= m_Count) return 0;
  return static_cast<int>(m_pOffsets[i + 1] - m_pOffsets[i]);
}
