/*
 * Handles 0-terminated strings of 16-bit characters in the manner of the C library. It also widens
 * and narrows between these and 8-bit strings one byte per character. WStr_Append and
 * WStr_AppendNarrow find dst's end with WStr_Length, then call the copy routines.
 */
#include "core/text/str_WString.h"

int WStr_Length(const wchar16* s) {
  int n = 0;
  while (s[n]) ++n;
  return n;
}

wchar16* WStr_Copy(wchar16* dst, const wchar16* src) {
  while ((*dst++ = *src++) != 0) {
  }
  return dst;
}

wchar16* WStr_FromNarrow(wchar16* dst, const char* src) {
  // Going through unsigned char makes bytes 128 to 255 widen to 128 to 255 rather than
  // sign-extend.
  while ((*dst++ = static_cast<wchar16>(static_cast<unsigned char>(*src++))) != 0) {
  }
  return dst;
}

char* WStr_ToNarrow(char* dst, const wchar16* src) {
  wchar16 c;
  do {
    c = *src++;
    *dst++ = static_cast<char>(c & 0xFF);
  } while (c);
  return dst;
}

wchar16* WStr_Append(wchar16* dst, const wchar16* src) {
  WStr_Copy(dst + WStr_Length(dst), src);
  return dst;
}

wchar16* WStr_AppendNarrow(wchar16* dst, const char* src) {
  WStr_FromNarrow(dst + WStr_Length(dst), src);
  return dst;
}

wchar16* WStr_CopyN(wchar16* dst, const wchar16* src, int n) {
  for (int i = 0; i < n; ++i) {
    const wchar16 c = src[i];
    *dst++ = c;
    // The break comes after the 0 has been stored, so a short source is copied terminated.
    if (!c) break;
  }
  return dst;
}

wchar16* WStr_FindChar(const wchar16* s, int c) {
  const wchar16 ch = static_cast<wchar16>(c);
  for (; *s; ++s)
    if (*s == ch) return const_cast<wchar16*>(s);
  return nullptr;
}
