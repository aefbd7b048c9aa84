// Thin wrappers over the C library's string functions, number formatting and case
// conversion, on 8-bit strings. Each wrapper returns what its C library counterpart
// returns; the copies trust the caller's buffer as the C library does.
#pragma once

#include <cstddef>

int Str_Length(const char* s);
int Str_Compare(const char* a, const char* b);
int Str_CompareNoCase(const char* a, const char* b);
int Str_CompareN(const char* a, const char* b, int n);
int Str_CompareNNoCase(const char* a, const char* b, int n);
char* Str_FindChar(const char* s, int c);
char* Str_Find(const char* haystack, const char* needle);
char* Str_Copy(char* dst, const char* src);
char* Str_CopyN(char* dst, const char* src, int n);
char* Str_Append(char* dst, const char* src);
int Str_ToInt(const char* s);
float Str_ToFloat(const char* s);

// "%d" into the caller's buffer (12 characters hold every int); returns buffer.
char* Str_FromInt(int value, char* buffer);
// "%f" into the caller's buffer of size bytes, cut to fit; returns buffer.
// mend: the float was formatted without a bound, and "%f" of a large float needs
// over 40 characters; the buffer's size now bounds it.
char* Str_FromFloat(float value, char* buffer, int size);
template <std::size_t N>
char* Str_FromFloat(float value, char (&buffer)[N]) {
  return Str_FromFloat(value, buffer, static_cast<int>(N));
}

// In-place case conversion of the letters A to Z and a to z only; each returns a
// pointer just past the last character (at the terminator).
char* Str_ToUpper(char* s);
char* Str_ToLower(char* s);
