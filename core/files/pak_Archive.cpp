#include "core/files/pak_Archive.h"

#include <cstdio>
#include <cstring>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_MemoryStream.h"
#include "core/files/io_Stream.h"
#include "core/memory/mem_Heap.h"
#include "core/files/pak_Decompress.h"
#include "core/text/str_Path.h"
#include "core/text/str_String.h"
#include "core/files/RaceNames.h"

namespace {

constexpr int kHeaderSize = 8;
constexpr int kEntrySize = 16;

u32 Word(const u8* p) {
  return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
         (static_cast<u32>(p[3]) << 24);
}

char* CopyName(const char* name) {
  const int n = static_cast<int>(std::strlen(name)) + 1;
  char* copy = static_cast<char*>(Mem_Alloc(n));
  std::memcpy(copy, name, static_cast<std::size_t>(n));
  return copy;
}

}  // namespace

pak_Archive::pak_Archive(const char* packName) : pak_Archive(packName, fs_FileSystem::Get().Open(packName)) {}

pak_Archive::pak_Archive(const char* packName, io_Stream* stream) : m_pStream(stream) {
  std::snprintf(m_Name, sizeof m_Name, "%s", packName);
  // A pack that cannot be opened gives an archive without entries; nothing is printed.
  if (m_pStream == nullptr) return;
  if (!ReadDirectory()) {
    delete m_pStream;
    m_pStream = nullptr;
    Mem_Free(m_pEntries);
    m_pEntries = nullptr;
    m_EntryCount = 0;
    return;
  }
  if (m_EntryCount > 0) m_pStream->Seek(static_cast<int>(m_pEntries[0].m_Offset), 0);
  m_Current = 0;
}

pak_Archive::~pak_Archive() {
  delete m_pStream;
  Mem_Free(m_pEntries);
}

// mend: the entry count, the offsets and the sizes were taken as they stood, so a
// damaged pack made the archive read its directory and entries past the end of the
// file, or allocate whatever a size claimed. A pack whose directory does not fit its
// file is now refused whole, with a message.
bool pak_Archive::ReadDirectory() {
  m_PackSize = m_pStream->Available();
  if (m_PackSize < kHeaderSize) {
    std::printf("Pack '%s' is damaged: %d bytes, shorter than its header\n", m_Name, m_PackSize);
    return false;
  }
  u8 header[kHeaderSize];
  m_pStream->Read(header, kHeaderSize);
  const u32 count = Word(header + 4);
  if (count > static_cast<u32>((m_PackSize - kHeaderSize) / kEntrySize)) {
    std::printf("Pack '%s' is damaged: %u entries do not fit in %d bytes\n", m_Name, count, m_PackSize);
    return false;
  }
  m_EntryCount = static_cast<int>(count);
  if (m_EntryCount == 0) return true;

  m_pEntries = static_cast<pak_Entry*>(Mem_Alloc(m_EntryCount * static_cast<int>(sizeof(pak_Entry))));
  for (int i = 0; i < m_EntryCount; ++i) {
    u8 raw[kEntrySize];
    m_pStream->Read(raw, kEntrySize);
    pak_Entry& e = m_pEntries[i];
    e.m_Hash = Word(raw);
    e.m_Offset = Word(raw + 4);
    e.m_Size = Word(raw + 8);
    e.m_StoredSize = Word(raw + 12);
    const u64 end = static_cast<u64>(e.m_Offset) + e.m_StoredSize;
    const char* fault = nullptr;
    if (end > static_cast<u64>(m_PackSize)) {
      fault = "its data lies outside the file";
    } else if (e.m_Size != e.m_StoredSize && static_cast<u64>(e.m_Size) > static_cast<u64>(e.m_StoredSize) * 8) {
      // No token of the coder yields more than one byte per bit it takes.
      fault = "its size is more than its stored bytes can decode to";
    } else if (e.m_Size > 0x7FFFFFF8u) {
      fault = "its size is too large";
    }
    if (fault != nullptr) {
      std::printf("Pack '%s' is damaged: entry %d: %s\n", m_Name, i, fault);
      return false;
    }
  }
  return true;
}

void* pak_Archive::Load(const char* name, int* size) {
  *size = 0;
  if (m_pStream == nullptr) return nullptr;
  const u32 h = Str_PathHash(name);
  int index = 0;
  while (index < m_EntryCount && m_pEntries[index].m_Hash != h) ++index;
  if (index == m_EntryCount) return nullptr;

  const pak_Entry& e = m_pEntries[index];
  if (index != m_Current) m_pStream->Seek(static_cast<int>(e.m_Offset), 0);
  const int length = static_cast<int>(e.m_Size);

  void* block = nullptr;
  if (e.m_StoredSize == e.m_Size) {
    // Raw: the block is rounded up to a multiple of 8 and filled from the pack.
    // mend: the rounding read up to 7 bytes past the end of the pack for its last
    // entry; the padding now comes from the pack while it lasts and is zero beyond it.
    const int rounded = (length + 7) & ~7;
    block = Mem_Alloc(rounded);
    if (block != nullptr) {
      const int inPack = m_PackSize - static_cast<int>(e.m_Offset);
      const int take = rounded < inPack ? rounded : inPack;
      m_pStream->Read(block, take);
      if (take < rounded) std::memset(static_cast<u8*>(block) + take, 0, static_cast<std::size_t>(rounded - take));
    }
  } else {
    block = Mem_Alloc(length);
    if (block != nullptr) {
      const int produced = pak_Decompress(m_pStream, block, length, static_cast<int>(e.m_StoredSize));
      if (produced != length) {
        const char* why = produced == pak_kNotMappable ? "the pack cannot be read in place"
                          : produced == pak_kOutputOverrun ? "it decodes past its size"
                          : produced == pak_kInputOverrun ? "it decodes past its stored bytes"
                                                          : "it decodes short of its size";
        std::printf("Pack '%s': entry %d for '%s' is damaged: %s\n", m_Name, index, name, why);
        Mem_Free(block);
        block = nullptr;
      }
    }
  }

  m_Current = index + 1;
  if (m_Current < m_EntryCount) m_pStream->Seek(static_cast<int>(m_pEntries[m_Current].m_Offset), 0);
  if (block != nullptr) *size = length;
  return block;
}

io_Stream* pak_Archive::Open(const char* name) {
  int size = 0;
  void* block = Load(name, &size);
  if (block == nullptr) return nullptr;
  return new io_MemoryStream(block, size, true);
}

void pak_Archive::List(const char* directory, const char* pattern, std::vector<char*>& names) {
  if (m_EntryCount == 0) return;
  if (Str_CompareNoCase(directory, "tracks\\") == 0) {
    for (const char* circuit : names::kCircuits) names.push_back(CopyName(circuit));
  } else if (Str_CompareNoCase(directory, "Teams") == 0) {
    for (const char* team : names::kTeams) names.push_back(CopyName(team));
  } else if (Str_CompareNoCase(directory, "Drivers") == 0) {
    for (const names::Driver& driver : names::kDrivers) names.push_back(CopyName(driver.name));
  }
}
