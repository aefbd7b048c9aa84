/*
 * Copies the prebuilt commentary files from a build folder into the disc tree, one folder per
 * language. Throws std::runtime_error on the first file it cannot open or read.
 */
#include "tools/commentary/CommentaryFiles.h"

#include <fstream>
#include <stdexcept>

namespace commentary {

std::string FolderName(int language) {
  std::string name = snd::kSndCommentaryFolders[language];
  // Drops the folder entry's last character, which is its separator.
  name.pop_back();
  return name;
}

void AddCommentary(iso::Tree& tree, const std::string& dir) {
  for (int language = 0; language < snd::kSndLanguageCount; ++language) {
    for (const char* file : {"comm.wad", "comm.idx", "eventtab.bin"}) {
      const std::string path = dir + "/" + FolderName(language) + "/" + file;
      // Opening at the end lets tellg give the size before the read seeks back to 0.
      std::ifstream in(path, std::ios::binary | std::ios::ate);
      if (!in) throw std::runtime_error("no commentary file " + path + " (made by mkcomm)");
      Bytes data(static_cast<std::size_t>(in.tellg()));
      in.seekg(0);
      if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())))
        throw std::runtime_error("cannot read commentary file " + path);
      tree.AddFile(std::string(snd::kSndCommentaryRoot) + snd::kSndCommentaryFolders[language] + file, std::move(data));
    }
  }
}

}  // namespace commentary
