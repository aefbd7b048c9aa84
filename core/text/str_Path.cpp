#include "core/text/str_Path.h"

#include <cstring>

namespace {

// Copies [begin, end) into dst as a terminated string cut to dstSize; 1 when it fitted.
int CopyPart(char* dst, int dstSize, const char* begin, const char* end) {
  if (dstSize <= 0) return 0;
  const std::size_t length = static_cast<std::size_t>(end - begin);
  const std::size_t room = static_cast<std::size_t>(dstSize) - 1;
  const std::size_t n = length < room ? length : room;
  std::memmove(dst, begin, n);
  dst[n] = '\0';
  return n == length ? 1 : 0;
}

// The last backslash that stands after the first character, or null.
const char* LastSeparator(const char* path) {
  if (!path[0]) return nullptr;
  const char* last = std::strrchr(path + 1, '\\');
  return last;
}

}  // namespace

std::uint32_t Str_PathHash(const char* path) {
  // mend: the path was first copied into a 64-character local buffer without a
  // bound, so a longer name overran the stack. The characters are now converted as
  // they are hashed; every path of fewer than 64 characters hashes as before.
  std::uint32_t h = static_cast<std::uint32_t>(std::strlen(path));
  for (const char* p = path; *p; ++p) {
    char c = *p;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '/') c = '\\';
    h = h * 16 + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    const std::uint32_t g = h & 0xF0000000u;
    if (g) h ^= g >> 24;
    h &= ~g;
  }
  return h;
}

char* Str_FindCharOwn(const char* s, int c) {
  const char ch = static_cast<char>(c);
  for (; *s; ++s)
    if (*s == ch) return const_cast<char*>(s);
  return nullptr;
}

int Str_DirectoryPart(char* dst, int dstSize, const char* path) {
  const char* last = LastSeparator(path);
  return CopyPart(dst, dstSize, path, last ? last + 1 : path);
}

int Str_FileNamePart(char* dst, int dstSize, const char* path) {
  const char* last = LastSeparator(path);
  const char* from = last ? last + 1 : path;
  return CopyPart(dst, dstSize, from, from + std::strlen(from));
}

int Str_BaseName(char* dst, int dstSize, const char* path) {
  const char* from = path;
  if (const char* colon = std::strchr(from, ':')) from = colon + 1;
  if (const char* slash = std::strrchr(from, '\\')) from = slash + 1;
  const char* dot = std::strchr(from, '.');
  return CopyPart(dst, dstSize, from, dot ? dot : from + std::strlen(from));
}

int Str_StripExtension(char* dst, int dstSize, const char* path) {
  const char* dot = std::strrchr(path, '.');
  return CopyPart(dst, dstSize, path, dot ? dot : path + std::strlen(path));
}
