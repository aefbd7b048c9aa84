// The disc image: an ISO 9660 file system in 2048-byte sectors, read the way the
// console's drive sees it.
//
// Any standard image is accepted: a primary volume descriptor (supplementary ones such
// as Joliet's are skipped, and Rock Ridge entries in the system-use fields are ignored),
// names of any ISO level. Only the primary directory tree is used, as the console uses
// it: names are the identifiers recorded there ("SIO2MAN.IRX;1"). The whole directory
// tree is read and checked when the image is opened, so a malformed image is refused at
// once with a message saying what is wrong, and a look-up afterwards touches nothing but
// the index.
//
// Look-ups take the console's path form ("\IOP\SIO2MAN.IRX;1") and also accept "/" for
// "\", any case, a missing leading separator and a missing version (then the highest
// version matches); a trailing "." of a name without extension is ignored ("FETEX.;1"
// is "FETEX;1"). A name never leaves the image: "." and ".." components, empty
// components and anything with a drive prefix (a ":") find nothing.
//
// Files are contiguous runs of sectors; a file recorded in several extents is accepted
// when the extents follow each other on the disc and refused otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace host::cd {

inline constexpr std::uint32_t kSectorSize = 2048;

// A file as the disc's directory records it.
struct DiscFile {
  std::uint32_t lsn = 0;   // first sector of the data
  std::uint32_t size = 0;  // bytes
  std::string name;        // identifier as recorded, upper-cased ("SIO2MAN.IRX;1")
  std::uint8_t date[7] = {};  // recording date: years since 1900, month, day, hour,
                              // minute, second, offset from GMT in 15-minute steps
  std::uint8_t flags = 0;     // the directory record's flags
};

class IsoImage {
 public:
  // Opens an image file and reads its directory tree; null with the reason in *error
  // (which does not name the file: the caller does).
  static std::unique_ptr<IsoImage> Open(const std::string& path, std::string* error);
  // The same over an image in memory.
  static std::unique_ptr<IsoImage> FromBytes(std::vector<std::uint8_t> bytes, std::string* error);
  ~IsoImage();
  IsoImage(const IsoImage&) = delete;
  IsoImage& operator=(const IsoImage&) = delete;

  // The file a console path names, or null.
  const DiscFile* Find(std::string_view path) const;
  // Whether a path names a folder of the image (the same forms; separators at either
  // end are dropped, so "" and "\" are the root). The console's file search finds
  // files only: this is the host's own question.
  bool HasFolder(std::string_view path) const;

  enum class ReadResult { kOk, kPastEnd, kIoError };
  // Copies count sectors from lsn into dst. Sectors past the end of the image, or that
  // the host cannot read, come back as zeros and the result says which happened.
  ReadResult ReadSectors(std::uint32_t lsn, std::uint32_t count, void* dst) const;

  std::uint32_t SectorCount() const { return sectors_; }
  std::size_t FileCount() const { return byPath_.size(); }
  const std::string& VolumeId() const { return volumeId_; }

 private:
  IsoImage() = default;
  bool Load(std::string* error);
  bool ReadDirectories(std::uint32_t rootLsn, std::uint32_t rootSize, std::string* error);
  bool ReadRaw(std::uint64_t offset, std::size_t bytes, void* dst) const;

  int fd_ = -1;
  std::vector<std::uint8_t> bytes_;  // the image when it lives in memory
  std::uint32_t sectors_ = 0;
  std::string volumeId_;
  // Keyed by the upper-case path without leading separator, with ";version"
  // (byVersion_) and without it (byPath_: the entry of the highest version, so that
  // every name of a file finds the same entry).
  std::unordered_map<std::string, DiscFile> byVersion_;
  std::unordered_map<std::string, const DiscFile*> byPath_;
  std::unordered_set<std::string> folders_;  // the folders' keys, as the files' paths
};

}  // namespace host::cd
