/*
 * Reads an ISO 9660 disc image, either from a file through pread on a descriptor or from bytes
 * held in memory, and indexes its files and folders. Open and FromBytes check the source's size,
 * set sectors_ and call Load. Load finds the first primary volume descriptor and hands its root
 * directory to ReadDirectories, which walks every folder once, breadth first, filling byVersion_
 * (keys like "IOP\SIO2MAN.IRX;1"), byPath_ (each path's highest version) and folders_. Find and
 * HasFolder turn a console path into the same upper-case, "\"-joined key to look things up, and
 * ReadSectors serves the drive's sector reads.
 */
#include "platform/cd/IsoImage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <set>

namespace host::cd {
namespace {

// The descriptor set starts at sector 16; Load looks at no more than 256 descriptors, so a set
// without a terminator ends in an error instead of a scan of the whole image.
constexpr std::uint32_t kFirstDescriptor = 16;
constexpr std::uint32_t kMaxDescriptors = 256;
constexpr std::size_t kMaxDepth = 64;
// Bits of byte 25 of a directory record: folder, associated file (skipped), and "another extent of
// this file follows".
constexpr std::uint8_t kFlagDirectory = 0x02;
constexpr std::uint8_t kFlagAssociated = 0x04;
constexpr std::uint8_t kFlagMultiExtent = 0x80;

// ISO fields are recorded in both byte orders; only the little-endian half is read here and in
// Le16.
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Rounds up: 0 bytes is 0 sectors, 2048 is 1, 2049 is 2.
std::uint32_t SectorsOf(std::uint64_t bytes) {
  return static_cast<std::uint32_t>((bytes + kSectorSize - 1) / kSectorSize);
}

// Upper-cases ASCII only, whatever the locale.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A name that can be part of a path key: not empty, not "." or "..", no separator,
// drive mark or control character.
bool UsableName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '\\' || c == '/' || c == ':' || c == ';' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

// Splits "NAME.EXT;V" into the name key ("NAME.EXT", upper case, a trailing "." dropped)
// and the version (-1 when there is none). False when the version is not a number.
bool SplitVersion(std::string_view id, std::string* name, int* version) {
  name->clear();
  *version = -1;
  const std::size_t semi = id.rfind(';');
  std::string_view base = id.substr(0, semi);
  if (semi != std::string_view::npos) {
    std::string_view digits = id.substr(semi + 1);
    // At most five digits keeps v below 100000, so the int cannot overflow before the 1..32767
    // check.
    if (digits.empty() || digits.size() > 5) return false;
    int v = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    if (v < 1 || v > 32767) return false;
    *version = v;
  }
  for (char c : base) name->push_back(Upper(c));
  // A lone "." is kept as it is, so UsableName still rejects it.
  if (name->size() > 1 && name->back() == '.') name->pop_back();
  return true;
}

std::string ErrnoText() { return std::strerror(errno); }

}  // namespace

// ReadRaw treats a negative fd_ as an image held in bytes_, which has nothing to close.
IsoImage::~IsoImage() {
  if (fd_ >= 0) ::close(fd_);
}

// On each failure the unique_ptr's destructor closes the descriptor already opened, and error says
// what is wrong with the file.
std::unique_ptr<IsoImage> IsoImage::Open(const std::string& path, std::string* error) {
  std::unique_ptr<IsoImage> image(new IsoImage);
  image->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (image->fd_ < 0) {
    *error = "cannot open it: " + ErrnoText();
    return nullptr;
  }
  struct stat st;
  if (::fstat(image->fd_, &st) != 0) {
    *error = "cannot read it: " + ErrnoText();
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = "not a regular file";
    return nullptr;
  }
  if (st.st_size % kSectorSize != 0) {
    *error = "its size (" + std::to_string(st.st_size) + " bytes) is not a whole number of 2048-byte sectors";
    return nullptr;
  }
  // sectors_ and every sector number are 32-bit, hence the limit.
  if (static_cast<std::uint64_t>(st.st_size) / kSectorSize > 0xffffffffu) {
    *error = "larger than 2^32 sectors";
    return nullptr;
  }
  image->sectors_ = static_cast<std::uint32_t>(st.st_size / kSectorSize);
  if (!image->Load(error)) return nullptr;
  return image;
}

std::unique_ptr<IsoImage> IsoImage::FromBytes(std::vector<std::uint8_t> bytes, std::string* error) {
  std::unique_ptr<IsoImage> image(new IsoImage);
  if (bytes.size() % kSectorSize != 0) {
    *error = "its size (" + std::to_string(bytes.size()) + " bytes) is not a whole number of 2048-byte sectors";
    return nullptr;
  }
  if (bytes.size() / kSectorSize > 0xffffffffu) {
    *error = "larger than 2^32 sectors";
    return nullptr;
  }
  image->sectors_ = static_cast<std::uint32_t>(bytes.size() / kSectorSize);
  image->bytes_ = std::move(bytes);
  if (!image->Load(error)) return nullptr;
  return image;
}

// The in-memory path does no bounds check; ReadSectors clips every request to sectors_ first. The
// file path retries after EINTR, carries on after short reads, and fails at end of file (pread
// returning 0) or on any other error.
bool IsoImage::ReadRaw(std::uint64_t offset, std::size_t bytes, void* dst) const {
  if (fd_ < 0) {
    std::memcpy(dst, bytes_.data() + offset, bytes);
    return true;
  }
  auto* out = static_cast<std::uint8_t*>(dst);
  while (bytes > 0) {
    const ssize_t got = ::pread(fd_, out, bytes, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    offset += static_cast<std::uint64_t>(got);
    bytes -= static_cast<std::size_t>(got);
  }
  return true;
}

// Example: with 100 sectors, lsn 98 and count 5, sectors 98 and 99 are read, the three after them
// are zeroed, and the result is kPastEnd. A failed read zeroes the part inside too and reports
// kIoError, which outranks kPastEnd.
IsoImage::ReadResult IsoImage::ReadSectors(std::uint32_t lsn, std::uint32_t count, void* dst) const {
  if (count == 0) return ReadResult::kOk;
  auto* out = static_cast<std::uint8_t*>(dst);
  const std::uint32_t inside = lsn >= sectors_ ? 0 : std::min<std::uint32_t>(count, sectors_ - lsn);
  ReadResult result = inside < count ? ReadResult::kPastEnd : ReadResult::kOk;
  if (inside > 0 && !ReadRaw(static_cast<std::uint64_t>(lsn) * kSectorSize,
                             static_cast<std::size_t>(inside) * kSectorSize, out)) {
    std::memset(out, 0, static_cast<std::size_t>(inside) * kSectorSize);
    result = ReadResult::kIoError;
  }
  std::memset(out + static_cast<std::size_t>(inside) * kSectorSize, 0,
              static_cast<std::size_t>(count - inside) * kSectorSize);
  return result;
}

bool IsoImage::Load(std::string* error) {
  // Sector 16 plus at least a primary descriptor and a terminator: 18 sectors at the least.
  if (sectors_ < kFirstDescriptor + 2) {
    *error = "too small for an ISO 9660 image (" + std::to_string(sectors_) + " sectors; a volume descriptor "
             "set starts at sector 16)";
    return false;
  }
  std::uint8_t sector[kSectorSize];
  bool havePrimary = false;
  std::uint32_t rootLsn = 0;
  std::uint32_t rootSize = 0;
  for (std::uint32_t lsn = kFirstDescriptor;; ++lsn) {
    if (lsn >= sectors_ || lsn >= kFirstDescriptor + kMaxDescriptors) {
      *error = "the volume descriptor set has no terminator";
      return false;
    }
    if (ReadSectors(lsn, 1, sector) != ReadResult::kOk) {
      *error = "cannot read sector " + std::to_string(lsn) + ": " + ErrnoText();
      return false;
    }
    // Every descriptor carries "CD001" at byte 1; type 255 ends the set, and only the first type-1
    // (primary) descriptor is used.
    if (std::memcmp(sector + 1, "CD001", 5) != 0) {
      *error = lsn == kFirstDescriptor ? std::string("not an ISO 9660 image (no volume descriptor at sector 16)")
                                       : "sector " + std::to_string(lsn) + " is not a volume descriptor";
      return false;
    }
    if (sector[0] == 255) break;
    if (sector[0] != 1 || havePrimary) continue;
    havePrimary = true;
    // Primary descriptor layout: logical block size at byte 128, volume identifier at 40 (32
    // characters, padded with spaces), volume size in sectors at 80, root directory record at 156.
    const std::uint16_t blockSize = Le16(sector + 128);
    if (blockSize != kSectorSize) {
      *error = "logical block size " + std::to_string(blockSize) + ", not 2048";
      return false;
    }
    const std::uint8_t* root = sector + 156;
    if (root[0] < 34 || !(root[25] & kFlagDirectory)) {
      *error = "the primary volume descriptor's root directory record is malformed";
      return false;
    }
    // A record's data starts after its extended attribute record, whose length in sectors is byte
    // 1; the file records below are read the same way.
    rootLsn = Le32(root + 2) + root[1];
    rootSize = Le32(root + 10);
    volumeId_.assign(reinterpret_cast<const char*>(sector + 40), 32);
    while (!volumeId_.empty() && volumeId_.back() == ' ') volumeId_.pop_back();
    const std::uint32_t volumeSectors = Le32(sector + 80);
    if (volumeSectors > sectors_) {
      *error = "truncated: the volume holds " + std::to_string(volumeSectors) + " sectors, the file " +
               std::to_string(sectors_);
      return false;
    }
  }
  if (!havePrimary) {
    *error = "no primary volume descriptor";
    return false;
  }
  return ReadDirectories(rootLsn, rootSize, error);
}

// Each folder sector is visited once; a second visit means a loop or a shared folder, and either
// fails the whole load, as does nesting deeper than kMaxDepth.
bool IsoImage::ReadDirectories(std::uint32_t rootLsn, std::uint32_t rootSize, std::string* error) {
  struct Pending {
    std::uint32_t lsn;
    std::uint32_t size;
    std::string key;  // path of the folder, "" for the root
    std::size_t depth;
  };
  std::deque<Pending> queue{{rootLsn, rootSize, "", 0}};
  std::set<std::uint32_t> seen;
  // The version byPath_ currently points at for each path, so a later, higher version replaces it.
  std::unordered_map<std::string, int> highest;  // byPath_'s versions
  std::vector<std::uint8_t> data;
  while (!queue.empty()) {
    const Pending dir = std::move(queue.front());
    queue.pop_front();
    const std::string where = "directory \\" + dir.key;
    if (static_cast<std::uint64_t>(dir.lsn) + SectorsOf(dir.size) > sectors_) {
      *error = where + " lies outside the image (sector " + std::to_string(dir.lsn) + ", " +
               std::to_string(dir.size) + " bytes; the image has " + std::to_string(sectors_) + " sectors)";
      return false;
    }
    if (!seen.insert(dir.lsn).second) {
      *error = where + " repeats the directory at sector " + std::to_string(dir.lsn) + " (a loop)";
      return false;
    }
    // Buffers whole sectors; a folder of size 0 reads nothing and has no records.
    data.resize(static_cast<std::size_t>(SectorsOf(dir.size)) * kSectorSize);
    if (!data.empty() && ReadSectors(dir.lsn, SectorsOf(dir.size), data.data()) != ReadResult::kOk) {
      *error = "cannot read " + where + ": " + ErrnoText();
      return false;
    }
    // A file recorded in several extents: the part gathered so far.
    std::string extentName;
    DiscFile extent;
    bool inExtents = false;
    for (std::size_t at = 0; at < dir.size;) {
      const std::uint8_t* r = data.data() + at;
      const std::size_t length = r[0];
      // Records never cross a sector boundary; a zero length byte pads to the next sector, so at
      // 3000 the walk moves on to 4096.
      if (length == 0) {  // the rest of this sector is unused
        at = (at / kSectorSize + 1) * kSectorSize;
        continue;
      }
      const std::string recordAt = where + ", record at byte " + std::to_string(at);
      // 33 fixed bytes plus at least one identifier byte, inside its own sector and inside the
      // folder's size.
      if (length < 34 || at % kSectorSize + length > kSectorSize || at + length > dir.size) {
        *error = recordAt + ": bad record length " + std::to_string(length);
        return false;
      }
      const std::size_t idLength = r[32];
      if (idLength == 0 || 33 + idLength > length) {
        *error = recordAt + ": bad identifier length " + std::to_string(idLength);
        return false;
      }
      at += length;
      const std::string id(reinterpret_cast<const char*>(r + 33), idLength);
      if (id == std::string(1, '\0') || id == std::string(1, '\1')) continue;  // "." and ".."
      const std::uint8_t flags = r[25];
      // Computed in 64 bits, so a large extent location plus the attribute length cannot wrap
      // before the check below; a file of size 0 may point anywhere.
      const std::uint64_t start = static_cast<std::uint64_t>(Le32(r + 2)) + r[1];
      const std::uint32_t size = Le32(r + 10);
      if (start > 0xffffffffu || (size > 0 && start + SectorsOf(size) > sectors_)) {
        *error = recordAt + " (\"" + id + "\"): its data lies outside the image";
        return false;
      }
      const auto lsn = static_cast<std::uint32_t>(start);
      std::string name;
      int version;
      if (flags & kFlagDirectory) {
        // A folder whose name is unusable is skipped together with everything inside it.
        if (!SplitVersion(id, &name, &version) || !UsableName(name)) continue;
        if (dir.depth + 1 > kMaxDepth) {
          *error = recordAt + ": folders nested more than " + std::to_string(kMaxDepth) + " deep";
          return false;
        }
        queue.push_back({lsn, size, dir.key.empty() ? name : dir.key + "\\" + name, dir.depth + 1});
        folders_.insert(queue.back().key);
        continue;
      }
      if (flags & kFlagAssociated) continue;
      if (!SplitVersion(id, &name, &version) || !UsableName(name)) continue;
      if (version < 0) version = 1;
      // Bytes 26 and 27 are the file unit size and interleave gap.
      if (r[26] != 0 || r[27] != 0) {
        *error = recordAt + " (\"" + id + "\"): interleaved files are not supported";
        return false;
      }
      // Each extent except the last must end on a whole sector and the next one must start right
      // after it: 4096 bytes at sector 200 means the next extent starts at 202. Name, date and
      // flags come from the first record.
      if (inExtents) {
        if (name != extentName || extent.size % kSectorSize != 0 ||
            lsn != extent.lsn + extent.size / kSectorSize ||
            static_cast<std::uint64_t>(extent.size) + size > 0xffffffffu) {
          *error = recordAt + " (\"" + id + "\"): a file whose extents do not follow each other";
          return false;
        }
        extent.size += size;
      } else {
        extent = DiscFile{};
        extent.lsn = lsn;
        extent.size = size;
        extentName = name;
        extent.name = name + ";" + std::to_string(version);
        std::memcpy(extent.date, r + 18, sizeof extent.date);
        extent.flags = flags & static_cast<std::uint8_t>(~kFlagMultiExtent);
      }
      inExtents = (flags & kFlagMultiExtent) != 0;
      if (inExtents) continue;
      const std::string key = dir.key.empty() ? name : dir.key + "\\" + name;
      const auto stored = byVersion_.emplace(key + ";" + std::to_string(version), extent);
      // When the same name and version appear twice in a folder, the first record is kept and
      // later ones are ignored.
      if (!stored.second) continue;  // the same name twice: the first counts
      auto [it, added] = highest.emplace(key, version);
      // With "A;1" then "A;3" in one folder, "A" ends up pointing at version 3 whichever comes
      // first.
      if (added || version > it->second) {
        it->second = version;
        byPath_[key] = &stored.first->second;
      }
    }
    // A folder that ends while a file still expects more extents fails the load.
    if (inExtents) {
      *error = where + ": the last extent of \"" + extentName + "\" is missing";
      return false;
    }
  }
  return true;
}

// Any ":" (a drive mark) misses, and one leading separator is dropped. Folder parts are only
// upper-cased; the last part is split for its version. "\iop/sio2man.irx;1" looks up
// "IOP\SIO2MAN.IRX;1" in byVersion_, and without ";1" it looks up byPath_. An empty part (as in
// "A\\B") or an empty path is never usable, so it misses.
const DiscFile* IsoImage::Find(std::string_view path) const {
  if (path.find(':') != std::string_view::npos) return nullptr;
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) path.remove_prefix(1);
  std::string key;
  int version = -1;
  while (true) {
    const std::size_t sep = path.find_first_of("\\/");
    const std::string_view part = path.substr(0, sep);
    std::string name;
    if (sep == std::string_view::npos) {
      if (!SplitVersion(part, &name, &version) || !UsableName(name)) return nullptr;
    } else {
      for (char c : part) name.push_back(Upper(c));
      if (!UsableName(name)) return nullptr;
    }
    if (!key.empty()) key.push_back('\\');
    key += name;
    if (sep == std::string_view::npos) break;
    path.remove_prefix(sep + 1);
  }
  if (version < 0) {
    auto it = byPath_.find(key);
    return it == byPath_.end() ? nullptr : it->second;
  }
  auto it = byVersion_.find(key + ";" + std::to_string(version));
  return it == byVersion_.end() ? nullptr : &it->second;
}

// Unlike Find, it strips every leading and trailing separator and splits off no version, so a part
// holding ";" never matches.
bool IsoImage::HasFolder(std::string_view path) const {
  if (path.find(':') != std::string_view::npos) return false;
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  while (!path.empty() && separator(path.front())) path.remove_prefix(1);
  while (!path.empty() && separator(path.back())) path.remove_suffix(1);
  if (path.empty()) return true;  // the root
  std::string key;
  while (true) {
    const std::size_t sep = path.find_first_of("\\/");
    std::string name;
    for (char c : path.substr(0, sep)) name.push_back(Upper(c));
    if (!UsableName(name)) return false;
    if (!key.empty()) key.push_back('\\');
    key += name;
    if (sep == std::string_view::npos) break;
    path.remove_prefix(sep + 1);
  }
  return folders_.count(key) != 0;
}

}  // namespace host::cd
