// Strings of 16-bit characters, terminated by a 0 character: all displayed text.
#pragma once

using wchar16 = char16_t;

int WStr_Length(const wchar16* s);
// Copies src, terminator included; returns a pointer just past the copied terminator.
wchar16* WStr_Copy(wchar16* dst, const wchar16* src);
// Widens each byte (0 to 255) to one character, terminator included; returns a pointer
// just past the terminator.
wchar16* WStr_FromNarrow(wchar16* dst, const char* src);
// Keeps the low byte of each character, terminator included; returns a pointer just
// past the terminator.
char* WStr_ToNarrow(char* dst, const wchar16* src);
// Copies src after dst's last character; returns dst.
wchar16* WStr_Append(wchar16* dst, const wchar16* src);
// Widens src after dst's last character; returns dst.
wchar16* WStr_AppendNarrow(wchar16* dst, const char* src);
// Copies characters up to and including the terminator, but at most n; no terminator
// is added when n runs out. Returns a pointer just past the last character written.
wchar16* WStr_CopyN(wchar16* dst, const wchar16* src, int n);
// The first occurrence of c, never the terminator; null when there is none.
wchar16* WStr_FindChar(const wchar16* s, int c);
