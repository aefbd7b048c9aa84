/*
 * Writes an ISO 9660 image from a Tree in two passes. CheckOptions validates the volume id and
 * date, and CollectDirs lists folders breadth-first with their sorted entries. WriteImage then
 * gives sectors to the path tables, to every directory and to every file. It builds all metadata
 * in one zeroed buffer, writes it, and then writes the files and the padding. The placement loop
 * and the file-writing loop walk dirs and entries in the same order, which is what makes each
 * file's recorded sector match where its bytes land.
 */
#include "tools/iso/IsoWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace iso {
namespace {

constexpr std::uint32_t kSystemSectors = 16;
constexpr std::uint8_t kFlagDirectory = 0x02;

struct Entry {
  std::string name;  // name part (a folder's whole identifier)
  std::string ext;   // extension part of a file name
  std::string id;    // identifier as written: "DIR" or "NAME.EXT;1"
  const Tree::Folder* folder = nullptr;
  const Tree::File* file = nullptr;
  // An index into dirs, counted from 0, unlike Dir::parent, which counts from 1.
  std::size_t dirIndex = 0;  // a folder's place in path-table order
  std::uint32_t lsn = 0;
  std::uint32_t size = 0;
};

struct Dir {
  const Tree::Folder* folder;
  std::uint16_t parent;  // path-table number of the parent (1-based)
  std::string name;
  std::vector<Entry> entries;  // in directory order
  std::uint32_t lsn = 0;
  std::uint32_t size = 0;
};

// Directory order: by name, then by extension; since every character of a name sorts
// after the padding space, plain comparison of the two parts gives it.
bool EntryLess(const Entry& a, const Entry& b) {
  if (a.name != b.name) return a.name < b.name;
  return a.ext < b.ext;
}

// Rounds up: 0 bytes gives 0 sectors, 2049 gives 2.
std::uint32_t Sectors(std::uint64_t bytes) {
  return static_cast<std::uint32_t>((bytes + kSectorSize - 1) / kSectorSize);
}

// 33 fixed bytes plus the identifier, plus a pad byte when the identifier's length is even, so
// every record has even length. Example: "A.B;1" (5) gives 38, and the one-byte "." or ".." gives
// 34.
std::size_t RecordLength(std::size_t idLength) { return 33 + idLength + (idLength % 2 == 0 ? 1 : 0); }

void Put16Le(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put16Be(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
void Put32Le(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put32Be(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * (3 - i)));
}
void Put16Both(std::uint8_t* p, std::uint16_t v) {
  Put16Le(p, v);
  Put16Be(p + 2, v);
}
void Put32Both(std::uint8_t* p, std::uint32_t v) {
  Put32Le(p, v);
  Put32Be(p + 4, v);
}
// Text longer than width is cut off; the rest is filled with spaces.
void PutPadded(std::uint8_t* p, std::size_t width, const std::string& text) {
  std::memset(p, ' ', width);
  std::memcpy(p, text.data(), std::min(width, text.size()));
}

// A directory record; returns its length.
std::size_t PutRecord(std::uint8_t* p, std::uint32_t lsn, std::uint32_t size, std::uint8_t flags,
                      const std::string& id, const Timestamp& date) {
  const std::size_t length = RecordLength(id.size());
  std::memset(p, 0, length);
  p[0] = static_cast<std::uint8_t>(length);
  Put32Both(p + 2, lsn);
  Put32Both(p + 10, size);
  // The year is stored as an offset from 1900 in one byte, which CheckOptions keeps within 1900 to
  // 2155.
  p[18] = static_cast<std::uint8_t>(date.year - 1900);
  p[19] = static_cast<std::uint8_t>(date.month);
  p[20] = static_cast<std::uint8_t>(date.day);
  p[21] = static_cast<std::uint8_t>(date.hour);
  p[22] = static_cast<std::uint8_t>(date.minute);
  p[23] = static_cast<std::uint8_t>(date.second);
  p[24] = 0;  // offset from GMT
  p[25] = flags;
  Put16Both(p + 28, 1);  // volume sequence number
  p[32] = static_cast<std::uint8_t>(id.size());
  std::memcpy(p + 33, id.data(), id.size());
  return length;
}

void PutVolumeDate(std::uint8_t* p, const Timestamp& d) {
  char text[32];
  // Sixteen digits, year to second plus "00" hundredths, followed by a zero GMT-offset byte.
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d00", d.year, d.month, d.day, d.hour, d.minute,
                d.second);
  std::memcpy(p, text, 16);
  p[16] = 0;
}

void CheckOptions(const WriteOptions& options) {
  const std::string& id = options.volumeId;
  // An empty volume id passes.
  if (id.size() > 32) throw std::invalid_argument("volume id \"" + id + "\" longer than 32 characters");
  for (char c : id) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
      throw std::invalid_argument("volume id \"" + id + "\" holds a character other than A-Z, 0-9 or _");
    }
  }
  const Timestamp& d = options.date;
  if (d.year < 1900 || d.year > 2155 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 ||
      d.hour < 0 || d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 59) {
    throw std::invalid_argument("image date out of range");
  }
}

// Folders in path-table order (level by level, each level by parent, then by name),
// each with its entries in directory order.
std::vector<Dir> CollectDirs(const Tree& tree) {
  std::vector<Dir> dirs;
  // The root's identifier is a single zero byte, and its parent is itself (number 1).
  dirs.push_back(Dir{&tree.Root(), 1, std::string(1, '\0'), {}});
  // dirs grows inside this loop, so folders are visited level by level; dirs is used by index
  // because push_back may move its elements.
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    std::vector<Entry> entries;
    for (const auto& [name, child] : dirs[i].folder->folders) {
      entries.push_back(Entry{name, "", name, child.get(), nullptr});
    }
    for (const auto& [name, file] : dirs[i].folder->files) {
      const std::size_t dot = name.find('.');
      // The name is split at its only dot; a file without one gets an empty extension and the
      // identifier "NAME.;1".
      Entry e{name.substr(0, dot), dot == std::string::npos ? "" : name.substr(dot + 1), "", nullptr, &file};
      e.id = e.name + "." + e.ext + ";1";
      e.size = static_cast<std::uint32_t>(file.data.size());
      entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(), EntryLess);
    for (Entry& e : entries) {
      if (!e.folder) continue;
      // Subfolders are appended in sorted order, so the path table groups them by parent and
      // orders them by name within each group.
      e.dirIndex = dirs.size();
      dirs.push_back(Dir{e.folder, static_cast<std::uint16_t>(i + 1), e.id, {}});
    }
    dirs[i].entries = std::move(entries);
  }
  // Parent numbers in the path table are 16-bit.
  if (dirs.size() > 0xffff) throw std::invalid_argument("more than 65535 folders");
  return dirs;
}

std::uint32_t DirectoryBytes(const Dir& dir) {
  // Must follow the same layout as PutDirectory: a record that would cross a sector boundary
  // starts the next sector, and the total is rounded up to whole sectors.
  std::size_t used = 2 * RecordLength(1);  // "." and ".."
  for (const Entry& e : dir.entries) {
    const std::size_t length = RecordLength(e.id.size());
    if (used % kSectorSize + length > kSectorSize) used += kSectorSize - used % kSectorSize;
    used += length;
  }
  return Sectors(used) * kSectorSize;
}

std::size_t PathTableBytes(const std::vector<Dir>& dirs) {
  std::size_t bytes = 0;
  // Each path-table record is 8 bytes plus the name, padded to even length; the root's takes 10.
  for (const Dir& d : dirs) bytes += 8 + d.name.size() + d.name.size() % 2;
  return bytes;
}

void PutPathTable(std::uint8_t* p, const std::vector<Dir>& dirs, bool bigEndian) {
  for (const Dir& d : dirs) {
    p[0] = static_cast<std::uint8_t>(d.name.size());
    p[1] = 0;
    if (bigEndian) {
      Put32Be(p + 2, d.lsn);
      Put16Be(p + 6, d.parent);
    } else {
      Put32Le(p + 2, d.lsn);
      Put16Le(p + 6, d.parent);
    }
    std::memcpy(p + 8, d.name.data(), d.name.size());
    p += 8 + d.name.size() + d.name.size() % 2;
  }
}

void PutDirectory(std::uint8_t* p, const Dir& dir, const Dir& parent, const std::vector<Dir>& dirs,
                  const Timestamp& date) {
  std::size_t at = 0;
  at += PutRecord(p + at, dir.lsn, dir.size, kFlagDirectory, std::string(1, '\0'), date);
  // For the root, dirs[0] is its own parent, so ".." points back at the root.
  at += PutRecord(p + at, parent.lsn, parent.size, kFlagDirectory, std::string(1, '\1'), date);
  for (const Entry& e : dir.entries) {
    const std::size_t length = RecordLength(e.id.size());
    if (at % kSectorSize + length > kSectorSize) at += kSectorSize - at % kSectorSize;
    if (e.folder) {
      const Dir& sub = dirs[e.dirIndex];
      at += PutRecord(p + at, sub.lsn, sub.size, kFlagDirectory, e.id, date);
    } else {
      at += PutRecord(p + at, e.lsn, e.size, 0, e.id, date);
    }
  }
}

}  // namespace

void WriteImage(const Tree& tree, const WriteOptions& options, std::ostream& out) {
  CheckOptions(options);
  std::vector<Dir> dirs = CollectDirs(tree);

  // Place everything.
  const std::size_t pathTableBytes = PathTableBytes(dirs);
  const std::uint32_t pathTableSectors = Sectors(pathTableBytes);
  // The little-endian table starts at sector 18, after the descriptor and terminator, and the
  // big-endian table follows it, each taking whole sectors.
  const std::uint32_t lPathTable = kSystemSectors + 2;
  const std::uint32_t mPathTable = lPathTable + pathTableSectors;
  std::uint64_t next = mPathTable + pathTableSectors;
  for (Dir& d : dirs) {
    d.size = DirectoryBytes(d);
    d.lsn = static_cast<std::uint32_t>(next);
    // Directories sit back to back in path-table order; every size is a whole number of sectors.
    next += d.size / kSectorSize;
  }
  // The first file's sector; the metadata buffer covers exactly the sectors before it.
  const std::uint32_t metadataSectors = static_cast<std::uint32_t>(next);
  for (Dir& d : dirs) {
    for (Entry& e : d.entries) {
      if (!e.file) continue;
      e.lsn = static_cast<std::uint32_t>(next);
      // An empty file takes no sector, so it shares its sector number with the next file.
      next += Sectors(e.size);
    }
  }
  next += options.paddingSectors;
  if (next > 0xffffffffu) throw std::invalid_argument("image larger than 2^32 sectors");
  const std::uint32_t total = static_cast<std::uint32_t>(next);

  // Everything before the first file.
  std::vector<std::uint8_t> meta(static_cast<std::size_t>(metadataSectors) * kSectorSize, 0);
  // The primary volume descriptor fills sector 16: type 1, "CD001", version 1.
  std::uint8_t* pvd = &meta[kSystemSectors * kSectorSize];
  pvd[0] = 1;
  std::memcpy(pvd + 1, "CD001", 5);
  pvd[6] = 1;
  PutPadded(pvd + 8, 32, "");
  PutPadded(pvd + 40, 32, options.volumeId);
  // The volume's size counts the padding sectors too.
  Put32Both(pvd + 80, total);
  Put16Both(pvd + 120, 1);  // volume set size
  Put16Both(pvd + 124, 1);  // volume sequence number
  Put16Both(pvd + 128, static_cast<std::uint16_t>(kSectorSize));
  Put32Both(pvd + 132, static_cast<std::uint32_t>(pathTableBytes));
  Put32Le(pvd + 140, lPathTable);
  Put32Be(pvd + 148, mPathTable);
  // The root's 34-byte directory record, embedded in the descriptor.
  PutRecord(pvd + 156, dirs[0].lsn, dirs[0].size, kFlagDirectory, std::string(1, '\0'), options.date);
  PutPadded(pvd + 190, 128, "");  // volume set
  PutPadded(pvd + 318, 128, "");  // publisher
  PutPadded(pvd + 446, 128, "");  // data preparer
  PutPadded(pvd + 574, 128, "");  // application
  PutPadded(pvd + 702, 37, "");   // copyright file
  PutPadded(pvd + 739, 37, "");   // abstract file
  PutPadded(pvd + 776, 37, "");   // bibliographic file
  PutVolumeDate(pvd + 813, options.date);  // creation
  PutVolumeDate(pvd + 830, options.date);  // modification
  // Sixteen '0' digits; the GMT-offset byte after each date is already zero from the zeroed
  // buffer.
  std::memset(pvd + 847, '0', 16);         // expiration: none
  std::memset(pvd + 864, '0', 16);         // effective: at once
  pvd[881] = 1;                            // file structure version
  // The set terminator fills sector 17, with type 255.
  std::uint8_t* terminator = pvd + kSectorSize;
  terminator[0] = 255;
  std::memcpy(terminator + 1, "CD001", 5);
  terminator[6] = 1;
  PutPathTable(&meta[static_cast<std::size_t>(lPathTable) * kSectorSize], dirs, false);
  PutPathTable(&meta[static_cast<std::size_t>(mPathTable) * kSectorSize], dirs, true);
  for (const Dir& d : dirs) {
    // d.parent counts from 1, so subtracting 1 gives its index in dirs.
    PutDirectory(&meta[static_cast<std::size_t>(d.lsn) * kSectorSize], d, dirs[d.parent - 1], dirs, options.date);
  }
  out.write(reinterpret_cast<const char*>(meta.data()), static_cast<std::streamsize>(meta.size()));

  // The files, then the padding.
  const std::vector<char> zeros(kSectorSize, 0);
  for (const Dir& d : dirs) {
    for (const Entry& e : d.entries) {
      if (!e.file) continue;
      out.write(reinterpret_cast<const char*>(e.file->data.data()), static_cast<std::streamsize>(e.size));
      const std::uint32_t tail = e.size % kSectorSize;
      // Zero-fills the last sector of each file so the next file starts on its assigned sector.
      if (tail) out.write(zeros.data(), kSectorSize - tail);
    }
  }
  for (std::uint32_t i = 0; i < options.paddingSectors; ++i) out.write(zeros.data(), kSectorSize);
  // The stream state is checked only once, after everything has been written.
  if (!out) throw std::runtime_error("writing the disc image failed");
}

std::vector<std::uint8_t> ImageBytes(const Tree& tree, const WriteOptions& options) {
  std::ostringstream out;
  WriteImage(tree, options, out);
  const std::string bytes = std::move(out).str();
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void WriteImageFile(const Tree& tree, const WriteOptions& options, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot create \"" + path + "\": " + std::strerror(errno));
  try {
    WriteImage(tree, options, out);
  } catch (const std::runtime_error&) {
    // Only stream failures gain the path and errno text; std::invalid_argument from a bad option
    // or tree passes through as it is.
    throw std::runtime_error("cannot write \"" + path + "\": " + std::strerror(errno));
  }
  out.close();
  // A failure that shows up only on close is still reported.
  if (!out) throw std::runtime_error("cannot write \"" + path + "\": " + std::strerror(errno));
}

}  // namespace iso
