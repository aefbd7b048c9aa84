// The I/O processor's file calls on the disc device "cdrom0:" (namespace iop, like the
// I/O processor's kernel). Names are "cdrom0:\DIR\FILE.EXT;1"; letters a-z are taken as
// upper case and "/" as "\". A read blocks the calling thread until the drive has
// delivered the data. Failures are negative error numbers: -2 no such file, -5 a read
// error, -9 a bad descriptor, -19 another device or no disc, -22 a bad argument,
// -24 too many open files, -30 a write to the disc.
#pragma once

namespace iop {

inline constexpr int SCE_RDONLY = 0x0001;
inline constexpr int SCE_WRONLY = 0x0002;
inline constexpr int SCE_RDWR = 0x0003;
inline constexpr int SCE_APPEND = 0x0100;
inline constexpr int SCE_CREAT = 0x0200;
inline constexpr int SCE_TRUNC = 0x0400;

inline constexpr int SCE_SEEK_SET = 0;
inline constexpr int SCE_SEEK_CUR = 1;
inline constexpr int SCE_SEEK_END = 2;

inline constexpr int kMaxOpenFiles = 16;

int open(const char* name, int flags);  // -> descriptor (>= 1) or negative
int close(int fd);                      // -> 0 or negative
int read(int fd, void* buf, int nbyte); // -> bytes read (0 at the end) or negative
int lseek(int fd, int offset, int whence);  // -> the new position or negative

}  // namespace iop
