#include "core/files/fs_FileSystem.h"

#include <cstdio>

#include "core/console/con_CommandBuffer.h"
#include "core/console/con_Refusals.h"
#include "core/files/fs_DirSource.h"
#include "core/memory/mem_Heap.h"
#include "core/files/pak_Archive.h"
#include "core/text/str_String.h"

namespace {

fs_FileSystem* s_pFileSystem = nullptr;

// Names asked of the first source only: what the first source lacks is not looked for
// further down the list.
bool FirstSourceOnly(const char* name) {
  return Str_CompareNNoCase(name, "skins", 5) == 0 || Str_CompareNNoCase(name, "fife", 4) == 0 ||
         Str_CompareNNoCase(name, "tracks\\grids", 12) == 0 ||
         Str_Compare(name, "tracks\\defaultstrategy.txt") == 0;
}

}  // namespace

fs_FileSystem& fs_FileSystem::Get() {
  if (s_pFileSystem == nullptr) s_pFileSystem = new fs_FileSystem;
  return *s_pFileSystem;
}

void fs_FileSystem::Destroy() {
  delete s_pFileSystem;
  s_pFileSystem = nullptr;
}

void fs_FileSystem::StartUp() { s_pFileSystem = nullptr; }

fs_FileSystem::fs_FileSystem() {
  m_Sentinel.m_pNext = &m_Sentinel;
  m_Sentinel.m_pPrev = &m_Sentinel;
  m_Sentinel.m_pSource = nullptr;
  InsertBack(new fs_DirSource(""));
}

fs_FileSystem::~fs_FileSystem() { FreeSources(); }

void fs_FileSystem::FreeSources() {
  Node* node = m_Sentinel.m_pNext;
  while (node != &m_Sentinel) {
    Node* next = node->m_pNext;
    delete node->m_pSource;
    delete node;
    node = next;
  }
  m_Sentinel.m_pNext = &m_Sentinel;
  m_Sentinel.m_pPrev = &m_Sentinel;
}

void fs_FileSystem::ReplaceSources(fs_Source* source) {
  FreeSources();
  InsertBack(source);
}

void fs_FileSystem::InsertFront(fs_Source* source) {
  Node* node = new Node{m_Sentinel.m_pNext, &m_Sentinel, source};
  m_Sentinel.m_pNext->m_pPrev = node;
  m_Sentinel.m_pNext = node;
}

void fs_FileSystem::InsertBack(fs_Source* source) {
  Node* node = new Node{&m_Sentinel, m_Sentinel.m_pPrev, source};
  m_Sentinel.m_pPrev->m_pNext = node;
  m_Sentinel.m_pPrev = node;
}

io_Stream* fs_FileSystem::Open(const char* name) {
  if (m_Observer != nullptr) m_Observer(name);
  const bool firstOnly = FirstSourceOnly(name);
  for (Node* node = m_Sentinel.m_pNext; node != &m_Sentinel; node = node->m_pNext) {
    if (io_Stream* stream = node->m_pSource->Open(name)) return stream;
    if (firstOnly) break;
  }
  return nullptr;
}

io_Stream* fs_FileSystem::OpenWithExtension(const char* name, const char* extension) {
  // mend: name and extension were joined in a 400-character buffer without a bound; a
  // longer pair is now refused with a message instead of overrunning it.
  char joined[400];
  if (std::snprintf(joined, sizeof joined, "%s%s", name, extension) >= static_cast<int>(sizeof joined)) {
    std::printf("File name too long: '%s%s'\n", name, extension);
    return nullptr;
  }
  return Open(joined);
}

void* fs_FileSystem::Load(const char* name, int* size) {
  if (m_Observer != nullptr) m_Observer(name);
  for (Node* node = m_Sentinel.m_pNext; node != &m_Sentinel; node = node->m_pNext) {
    if (void* block = node->m_pSource->Load(name, size)) return block;
  }
  *size = 0;
  return nullptr;
}

void fs_FileSystem::List(const char* directory, const char* pattern, std::vector<char*>& names) {
  for (Node* node = m_Sentinel.m_pNext; node != &m_Sentinel; node = node->m_pNext) {
    node->m_pSource->List(directory, pattern, names);
  }
  // The first occurrence of a name stays; later ones equal to it in any case go.
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::size_t kept = i + 1;
    for (std::size_t j = i + 1; j < names.size(); ++j) {
      if (Str_CompareNoCase(names[i], names[j]) == 0) {
        Mem_Free(names[j]);
      } else {
        names[kept++] = names[j];
      }
    }
    names.resize(kept);
  }
}

void fs_FileSystem::AddDirectory(const char* root) { InsertBack(new fs_DirSource(root)); }

void fs_FileSystem::AddArchive(const char* name) {
  // The pack is opened through the sources present now, then goes in front of them.
  fs_Source* archive = new pak_Archive(name);
  InsertFront(archive);
}

// mend: the console's "source_dir" and "source_wad" mounted any name typed or scripted;
// names that leave the disc (absolute, drive-prefixed, "..") are now ignored like a
// wrong argument count.
int fs_FileSystem::Cmd_SourceDir(int argc, char** argv) {
  if (argc == 2 && Con_IsDiscName(argv[1]))
    Get().AddDirectory(argv[1]);
  else
    Con_Refuse("usage: source_dir DIR (a folder of the disc)");
  return 0;
}

int fs_FileSystem::Cmd_SourceWad(int argc, char** argv) {
  if (argc == 2 && Con_IsDiscName(argv[1]))
    Get().AddArchive(argv[1]);
  else
    Con_Refuse("usage: source_wad NAME (a pack archive of the disc)");
  return 0;
}
