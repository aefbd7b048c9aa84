// The module's disc files: the name rule ("sound/Fend/sounda0.vag" is opened as
// "cdrom0:\SOUND\FEND\SOUNDA0.VAG;1"), the retry rule (a failed open or an empty file is
// tried again, 20 attempts in all) and whole-file readers.
#pragma once

// Builds the device path of a module file into out (size bytes). -> false when it does
// not fit.
bool SndFile_MakePath(char* out, int size, const char* path);
// -> a descriptor, or negative after 20 attempts.
int SndFile_Open(const char* path, int flags);
// Reads the whole file into new module memory; *size gets its length. -> null when the
// file is missing, empty or the memory cannot be had.
void* SndFile_ReadWhole(const char* path, int* size);
// The same into the caller's buffer of capacity bytes; a file longer than the buffer is
// refused (null) rather than written past it.
void* SndFile_ReadInto(const char* path, int* size, void* buffer, int capacity);
// The whole file as text, one byte longer, ending in a zero byte; null when it cannot be
// read or the memory cannot be had.
char* SndFile_ReadText(const char* path, int* size);
