/*
 * Wraps the C library's string calls, with guards on counts of zero or less. It also formats ints
 * and floats into caller buffers and does ASCII-only in-place case conversion. The functions keep
 * no state and do not call each other; each behaves as its C counterpart does, apart from the
 * noted guards.
 */
#include "core/text/str_String.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

int Str_Length(const char* s) { return static_cast<int>(std::strlen(s)); }
int Str_Compare(const char* a, const char* b) { return std::strcmp(a, b); }
int Str_CompareNoCase(const char* a, const char* b) { return strcasecmp(a, b); }
int Str_CompareN(const char* a, const char* b, int n) {
  // A count of zero or less compares as equal (0) without reading either string.
  return n <= 0 ? 0 : std::strncmp(a, b, static_cast<std::size_t>(n));
}
int Str_CompareNNoCase(const char* a, const char* b, int n) {
  return n <= 0 ? 0 : strncasecmp(a, b, static_cast<std::size_t>(n));
}
char* Str_FindChar(const char* s, int c) { return const_cast<char*>(std::strchr(s, c)); }
char* Str_Find(const char* haystack, const char* needle) {
  return const_cast<char*>(std::strstr(haystack, needle));
}
char* Str_Copy(char* dst, const char* src) { return std::strcpy(dst, src); }
char* Str_CopyN(char* dst, const char* src, int n) {
  // A count of zero or less leaves dst untouched; otherwise strncpy leaves dst unterminated when
  // src has n or more characters.
  return n <= 0 ? dst : std::strncpy(dst, src, static_cast<std::size_t>(n));
}
char* Str_Append(char* dst, const char* src) { return std::strcat(dst, src); }
int Str_ToInt(const char* s) { return std::atoi(s); }
float Str_ToFloat(const char* s) { return static_cast<float>(std::atof(s)); }

char* Str_FromInt(int value, char* buffer) {
  // 12 bytes fit the longest int, "-2147483648" (11 characters), plus its terminator.
  std::snprintf(buffer, 12, "%d", value);
  return buffer;
}

char* Str_FromFloat(float value, char* buffer, int size) {
  // With a size of zero or less, nothing is written and the buffer keeps its old contents.
  if (size > 0) std::snprintf(buffer, static_cast<std::size_t>(size), "%f", static_cast<double>(value));
  return buffer;
}

char* Str_ToUpper(char* s) {
  for (; *s; ++s)
    if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 'a' + 'A');
  // Returns the advanced pointer, which is at the terminator, not at the string's start.
  return s;
}

char* Str_ToLower(char* s) {
  for (; *s; ++s)
    if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s - 'A' + 'a');
  return s;
}
