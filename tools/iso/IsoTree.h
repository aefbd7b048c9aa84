// The files of a disc image, held in memory before the image is written.
//
// Paths are given as the game names them ("iop/sio2man.irx",
// "stream\comment\English\comm.wad") and kept as the console sees them on the disc:
// upper case, one folder per "\" or "/". Folders come into being with the first file
// inside them. Every name must be a valid ISO 9660 level-2 identifier (letters, digits
// and "_"; a file name may hold one "." before its extension; at most 30 characters for
// a file, 31 for a folder; at most 8 levels including the root), so that any standard
// reader lists the image under the same names the game searches for. A bad or
// duplicate path throws std::invalid_argument naming it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace iso {

class Tree {
 public:
  struct Folder;
  struct File {
    std::vector<std::uint8_t> data;
  };
  struct Folder {
    // Keyed by the identifier as written on the disc (a file's without ";1").
    std::map<std::string, std::unique_ptr<Folder>> folders;
    std::map<std::string, File> files;
  };

  // Adds a file; its folders are made as needed.
  void AddFile(std::string_view path, std::vector<std::uint8_t> data);
  void AddFile(std::string_view path, std::string_view text);

  // The file at path (any case, either separator), or null.
  const File* Find(std::string_view path) const;

  const Folder& Root() const { return root_; }

  // The disc form of a path: upper case, components joined by "\" without a leading
  // one ("IOP\SIO2MAN.IRX"). Throws std::invalid_argument for a path that is not a
  // valid file path on the disc.
  static std::string DiscPath(std::string_view path);

 private:
  Folder root_;
};

}  // namespace iso
