// Path helpers. The game's paths use the backslash as separator; the hash treats "/"
// as a backslash and ignores case, so the pack archive finds a file however its name
// was written.
//
// mend: the path functions wrote into the caller's buffer without a bound, trusting
// it to be large enough. Every function that writes a path now takes the
// destination's size (the array forms pass it themselves); a result that does not fit
// is cut and stays terminated, and the function returns 0 then, 1 when it fitted.
#pragma once

#include <cstddef>
#include <cstdint>

// The ELF hash of the path in lower case with "/" turned into "\", seeded with the
// path's length.
std::uint32_t Str_PathHash(const char* path);

// The first occurrence of c in s, or null; never matches the terminator.
char* Str_FindCharOwn(const char* s, int c);

// The text up to and including the last backslash that stands after the first
// character; empty when there is none.
int Str_DirectoryPart(char* dst, int dstSize, const char* path);
// The text after the last backslash that stands after the first character; the whole
// path when there is none.
int Str_FileNamePart(char* dst, int dstSize, const char* path);
// Drops everything up to the first colon, then everything up to the last backslash,
// then cuts at the first full stop.
int Str_BaseName(char* dst, int dstSize, const char* path);
// The text before the last full stop; the whole path when there is none.
int Str_StripExtension(char* dst, int dstSize, const char* path);

template <std::size_t N>
int Str_DirectoryPart(char (&dst)[N], const char* path) {
  return Str_DirectoryPart(dst, static_cast<int>(N), path);
}
template <std::size_t N>
int Str_FileNamePart(char (&dst)[N], const char* path) {
  return Str_FileNamePart(dst, static_cast<int>(N), path);
}
template <std::size_t N>
int Str_BaseName(char (&dst)[N], const char* path) {
  return Str_BaseName(dst, static_cast<int>(N), path);
}
template <std::size_t N>
int Str_StripExtension(char (&dst)[N], const char* path) {
  return Str_StripExtension(dst, static_cast<int>(N), path);
}
