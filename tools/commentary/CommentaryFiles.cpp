#include "tools/commentary/CommentaryFiles.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace commentary {

std::string FolderName(int language) {
  std::string name = snd::kSndCommentaryFolders[language];
  name.pop_back();
  return name;
}

void AddCommentary(iso::Tree& tree, const std::string& dir) {
  for (int language = 0; language < snd::kSndLanguageCount; ++language) {
    for (const char* file : {"comm.wad", "comm.idx", "eventtab.bin"}) {
      const std::string path = dir + "/" + FolderName(language) + "/" + file;
      std::ifstream in(path, std::ios::binary);
      if (!in) throw std::runtime_error("no commentary file " + path + " (made by mkcomm)");
      Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      tree.AddFile(std::string(snd::kSndCommentaryRoot) + snd::kSndCommentaryFolders[language] + file, std::move(data));
    }
  }
}

}  // namespace commentary
