/*
 * Turns module-relative names into CD device paths, opens them with retries, and reads whole files
 * into module memory, a caller's buffer or a zero-ended text block. Every reader goes through
 * OpenSized, which calls SndFile_Open and then measures the file. ReadAll then reads once and
 * closes the descriptor whatever the outcome, so callers close the descriptor themselves only on
 * the paths that leave before ReadAll.
 */
#include "sonra/SndFile.h"

#include <cstdio>
#include <cstring>

#include "platform/cd/ioman.h"
#include "platform/iop/iopkernel.h"
#include "sonra/SndIopMem.h"

namespace {

constexpr int kOpenAttempts = 20;

// The file's size, leaving the position at its start; negative on failure.
int SizeOf(int fd) {
  // Seeking to the end gives the length; the rewind that follows leaves the next read at byte 0,
  // which ReadAll relies on.
  const int size = iop::lseek(fd, 0, iop::SCE_SEEK_END);
  iop::lseek(fd, 0, iop::SCE_SEEK_SET);
  return size;
}

// Opens for reading and takes the size. -> the descriptor with *size > 0, or negative.
int OpenSized(const char* path, int* size) {
  const int fd = SndFile_Open(path, iop::SCE_RDONLY);
  if (fd < 0) return fd;
  *size = SizeOf(fd);
  if (*size <= 0) {
    iop::close(fd);
    return -1;
  }
  return fd;
}

// Reads the file in one call and closes the descriptor in every case; a short read counts as a
// failure.
bool ReadAll(int fd, void* into, int size) {
  const int got = iop::read(fd, into, size);
  iop::close(fd);
  return got == size;
}

}  // namespace

bool SndFile_MakePath(char* out, int size, const char* path) {
  // snprintf returns the length it would have written, so a result of size or more means the path
  // was cut short; a negative result is an output error.
  const int n = std::snprintf(out, static_cast<std::size_t>(size), "cdrom0:\\%s;1", path);
  if (n < 0 || n >= size) return false;
  // The prefix is 8 characters, so only the module path and the trailing ";1" are visited; the
  // suffix characters are neither letters nor slashes and stay as they are.
  for (char* c = out + 8; *c != '\0'; ++c) {
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    if (*c == '/') *c = '\\';
  }
  return true;
}

int SndFile_Open(const char* path, int flags) {
  char name[256];
  if (!SndFile_MakePath(name, sizeof name, path)) return -1;
  int fd = -1;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    fd = iop::open(name, flags);
    // An open that succeeds on an empty file counts as a failed attempt: the descriptor is closed
    // and the next attempt starts.
    if (fd >= 0 && SizeOf(fd) > 0) return fd;
    if (fd >= 0) iop::close(fd);
    fd = -1;
  }
  return fd;
}

void* SndFile_ReadWhole(const char* path, int* size) {
  int bytes = 0;
  const int fd = OpenSized(path, &bytes);
  if (fd < 0) return nullptr;
  void* data = SndIopMem_Alloc(bytes);
  if (data == nullptr) {
    iop::close(fd);
    return nullptr;
  }
  // ReadAll has already closed the descriptor, so only the memory is released here.
  if (!ReadAll(fd, data, bytes)) {
    SndIopMem_Free(data);
    return nullptr;
  }
  if (size != nullptr) *size = bytes;
  return data;
}

void* SndFile_ReadInto(const char* path, int* size, void* buffer, int capacity) {
  int bytes = 0;
  const int fd = OpenSized(path, &bytes);
  if (fd < 0) return nullptr;
  // mend: the buffer's size bounds the read; a longer file is refused.
  if (bytes > capacity) {
    iop::printf("sonra: %s is %d bytes, more than its buffer's %d\n", path, bytes, capacity);
    iop::close(fd);
    return nullptr;
  }
  if (!ReadAll(fd, buffer, bytes)) return nullptr;
  if (size != nullptr) *size = bytes;
  return buffer;
}

char* SndFile_ReadText(const char* path, int* size) {
  int bytes = 0;
  const int fd = OpenSized(path, &bytes);
  if (fd < 0) return nullptr;
  auto* text = static_cast<char*>(SndIopMem_Alloc(bytes + 1));
  // A failed allocation gives null, as any other failure to read.
  if (text == nullptr) {
    iop::close(fd);
    return nullptr;
  }
  if (!ReadAll(fd, text, bytes)) {
    SndIopMem_Free(text);
    return nullptr;
  }
  // The terminator goes in the extra byte, so the text ends in zero even when the file holds no
  // zero byte; *size does not count it.
  text[bytes] = '\0';
  if (size != nullptr) *size = bytes;
  return text;
}
