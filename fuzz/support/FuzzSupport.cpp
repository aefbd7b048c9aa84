/*
 * Serves files from memory through the file system and starts the console heap once per process.
 * ServeFiles swaps the file system's sources for a MemorySource over the given files. Opens and
 * loads find a file by comparing names with SameName. StartHeap traps if console memory cannot be
 * mapped.
 */
#include "fuzz/support/FuzzSupport.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/files/fs_FileSystem.h"
#include "core/files/fs_Source.h"
#include "core/files/io_MemoryStream.h"
#include "core/memory/mem_Heap.h"
#include "platform/mem/ConsoleMemory.h"

namespace fuzz {

namespace {

// Names compare as the disc does: any case, either slash.
bool SameName(const char* a, const char* b) {
  // Lower-case ASCII letters become upper case and '/' becomes '\', so "props/A.msh" matches
  // "PROPS\a.msh"; the loop stops at the first mismatch.
  for (;; ++a, ++b) {
    char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 'a' + 'A') : *a;
    char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 'a' + 'A') : *b;
    if (x == '/') x = '\\';
    if (y == '/') y = '\\';
    if (x != y) return false;
    // x equals y here, so both names ended at the same place.
    if (x == '\0') return true;
  }
}

// The served files, as a file source.
class MemorySource : public fs_Source {
 public:
  explicit MemorySource(std::initializer_list<File> files) : m_Files(files) {}

  io_Stream* Open(const char* name) override {
    const File* file = Find(name);
    if (!file) return nullptr;
    return new io_MemoryStream(const_cast<std::uint8_t*>(file->data), static_cast<int>(file->size), false);
  }

  void* Load(const char* name, int* size) override {
    *size = 0;
    const File* file = Find(name);
    if (!file) return nullptr;
    // An empty file still gets a one-byte block, so a found empty file returns non-null with size
    // 0, unlike a missing one.
    void* block = Mem_Alloc(file->size > 0 ? static_cast<int>(file->size) : 1);
    if (file->size > 0) std::memcpy(block, file->data, file->size);
    *size = static_cast<int>(file->size);
    return block;
  }

  void List(const char*, const char*, std::vector<char*>&) override {}

 private:
  const File* Find(const char* name) const {
    // When names repeat, the first match wins.
    for (const File& file : m_Files)
      if (SameName(file.name, name)) return &file;
    return nullptr;
  }

  std::vector<File> m_Files;
};

}  // namespace

void StartHeap() {
  static bool started = false;
  if (started) return;
  std::string error;
  if (!host::MapConsoleMemory(&error)) __builtin_trap();
  host::ClearConsoleMemory();
  Mem_StartUp();
  started = true;
}

void ServeFiles(std::initializer_list<File> files) {
  fs_FileSystem::Get().ReplaceSources(new MemorySource(files));
}

}  // namespace fuzz
