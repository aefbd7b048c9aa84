/*
 * Implements the I/O processor's file calls on "cdrom0:". open resolves a name through the disc's
 * directory and stores the file's first sector, size and a position of 0 in a descriptor slot.
 * read and lseek work from that slot, and close frees it. Reads go through whole sectors and block
 * until the drive delivers them.
 */
#include "platform/cd/ioman.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/cd/CdDrive_local.h"

namespace cd = host::cd::detail;

namespace iop {
namespace {

constexpr char kDevice[] = "cdrom0:";

}  // namespace

int open(const char* name, int flags) {
  // The prefix is compared without its terminating NUL, so "cdrom0:" followed by anything passes
  // this check and "cdrom1:" does not.
  if (!name || std::strncmp(name, kDevice, sizeof kDevice - 1) != 0) return -ENODEV;
  // The low two bits hold the access mode, so write-only and read-write are both refused, and so
  // is any create, append or truncate bit.
  if ((flags & 3) == SCE_WRONLY || (flags & 3) == SCE_RDWR || (flags & (SCE_APPEND | SCE_CREAT | SCE_TRUNC))) {
    return -EROFS;
  }
  if (!cd::HasDisc()) return -ENODEV;
  // The file system reads the directory from the disc: wait until it can.
  cd::WaitReady(host::Cpu::Iop, "open");
  std::string path(name + sizeof kDevice - 1);
  // "cdrom0:/iop/x.irx;1" becomes "\IOP\X.IRX;1"; no other characters change.
  for (char& c : path) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '/') c = '\\';
  }
  host::cd::DiscFile file;
  if (!host::cd::SearchFile(path, &file)) return -ENOENT;
  const int fd = cd::OpenSlot(cd::OpenFile{file.lsn, file.size, 0});
  // A negative slot means the table is full.
  return fd < 0 ? -EMFILE : fd;
}

int close(int fd) { return cd::CloseSlot(fd) ? 0 : -EBADF; }

int read(int fd, void* buf, int nbyte) {
  cd::OpenFile file;
  if (!cd::GetFile(fd, &file)) return -EBADF;
  if (nbyte < 0 || (!buf && nbyte > 0)) return -EINVAL;
  // A position at or past the end, which lseek allows, leaves nothing to read, so read returns 0.
  const std::int64_t left = file.pos < file.size ? file.size - file.pos : 0;
  const std::int64_t bytes = std::min<std::int64_t>(nbyte, left);
  if (bytes == 0) return 0;
  // Example: at position 3000, reading 5000 bytes covers sectors 1 to 3 (7999 / 2048 = 3). Three
  // sectors are read, and the copy starts 952 bytes into the first one.
  const auto first = static_cast<std::uint32_t>(file.pos / host::cd::kSectorSize);
  const auto last = static_cast<std::uint32_t>((file.pos + bytes - 1) / host::cd::kSectorSize);
  const std::uint32_t count = last - first + 1;
  std::string sectors(static_cast<std::size_t>(count) * host::cd::kSectorSize, '\0');
  const int code = cd::ReadAndWait(file.lsn + first, count, reinterpret_cast<std::uint8_t*>(sectors.data()));
  if (code != SCECdErNO) return -EIO;
  std::memcpy(buf, sectors.data() + file.pos % host::cd::kSectorSize, static_cast<std::size_t>(bytes));
  // The position moves only after a successful read.
  cd::SetFilePos(fd, file.pos + bytes);
  return static_cast<int>(bytes);
}

int lseek(int fd, int offset, int whence) {
  cd::OpenFile file;
  if (!cd::GetFile(fd, &file)) return -EBADF;
  std::int64_t base;
  switch (whence) {
    case SCE_SEEK_SET:
      base = 0;
      break;
    case SCE_SEEK_CUR:
      base = file.pos;
      break;
    case SCE_SEEK_END:
      base = file.size;
      break;
    default:
      return -EINVAL;
  }
  const std::int64_t pos = base + offset;
  // The position may lie past the file's size but must fit in an int, because the call returns it.
  if (pos < 0 || pos > 0x7fffffff) return -EINVAL;
  cd::SetFilePos(fd, pos);
  return static_cast<int>(pos);
}

}  // namespace iop
