// The CD file reader: the lowest layer of file access.
//
// Files are found on the disc through the CD/DVD library and read with a
// double-buffered read-ahead: two adjacent 16 KB buffers per open file, one filling
// while the other is consumed. Callers read any amount (cd_Read) or look straight into
// the read-ahead buffers without copying (cd_Map / cd_Consume, used by the pack
// archive's decompressor). At most four files are open at once, named by a handle
// 0..3. Files are read only: an open for writing is refused.
//
// All callers are on the main thread; the loading screen's thread only reads
// cd_BytesRead.
#pragma once

#include "platform/ee/eetypes.h"

// Size of each of a file's two read-ahead buffers.
inline constexpr int cd_kBufferSize = 16384;
// Sectors are 2,048 bytes.
inline constexpr int cd_kSectorSize = 2048;
// Open files at most.
inline constexpr int cd_kMaxFiles = 4;
// Longest relative name the reader searches for (the disc's path limit).
inline constexpr int cd_kMaxName = 200;

// cd_Open flags: bit 1 asks for writing, which the disc refuses.
inline constexpr int cd_kOpenRead = 1;
inline constexpr int cd_kOpenWrite = 2;

// Bytes delivered since start-up: by cd_Read, and by the pack archive's decompressor
// for the bytes it produces. The loading screen shows it as progress.
extern int cd_BytesRead;

// Once: clears the handle table and sets the sector read mode. Later calls do nothing.
void cd_Init();

// Builds the device path under which an I/O-processor module is loaded: "cdrom0:\"
// in front unless the name already carries a device ("xxxxxx:" is kept, a five-letter
// device "xxxxx:" is dropped), a..z upper-cased and "/" turned into "\". Returns false
// (and leaves dst empty) when the path does not fit in dstSize bytes.
bool cd_MakePath(char* dst, int dstSize, const char* name);

// 1 when the disc has the file, else 0.
int cd_Exists(const char* name);

// Opens a file: a handle 0..3, or -1 when the file is missing, the table is full or
// writing is asked for.
int cd_Open(const char* name, int flags);

// The file's size in bytes.
int cd_Size(int handle);

// Copies the next n bytes to dst and returns n. Read-ahead works in whole sectors, so
// reading past the end of the file delivers the bytes that follow it on the disc;
// callers read at most the file's size.
int cd_Read(int handle, void* dst, int n);

// Points *next at the next unread byte inside the current read-ahead buffer and
// returns how many bytes follow it there (at least 1).
int cd_Map(int handle, const u8** next);

// Marks the mapped bytes before end as read.
void cd_Consume(int handle, const u8* end);

// Records a seek (whence 0 from the start, 1 from the current position, 2 back from the
// end) that the next read or map carries out; returns the target offset.
int cd_Seek(int handle, int offset, int whence);

// The 8 date bytes of the file's directory entry.
const u8* cd_Date(int handle);

// Waits for a read still outstanding on the file, then frees its handle. Returns 1.
int cd_Close(int handle);

// The next sector read first waits for the drive to settle (before large loads).
void cd_RequestSettle();

// Loads a whole file into a new heap block (Mem_Free it); *size receives its length.
// Null with *size 0 when the file is missing or empty.
void* cd_LoadFile(const char* name, int* size);

// The disc is read only: writes nothing and returns 0.
int cd_Write(int handle, const void* src, int n);

// Directory listings are not available from the disc: does nothing.
void cd_ListDirectory(const char* path);

// host: forgets the previous machine's open files, settle request and byte count, so a
// freshly booted machine starts with the reader uninitialised. Called from the start
// routine's start-up list on every new machine, before the game runs.
void cd_StartUp();
