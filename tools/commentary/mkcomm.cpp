// mkcomm: speaks one language's commentary and writes its files.
//   mkcomm DIR LANGUAGE     writes DIR/<Folder>/comm.wad, comm.idx and eventtab.bin
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/commentary/CommentaryFiles.h"
#include "tools/commentary/Speech.h"

namespace {

// The file is opened in binary mode and truncated. A failed open or write shows in the stream
// state checked afterwards.
void Write(const std::filesystem::path& path, const commentary::Bytes& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

// Exits with 2 for bad arguments, 1 for any exception from building, speaking or writing, and 0 on
// success.
int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkcomm DIR LANGUAGE (0-6)\n");
    return 2;
  }
  char* end = nullptr;
  const long language = std::strtol(argv[2], &end, 10);
  // A non-empty end rejects trailing characters, such as "3x".
  if (*end != '\0' || language < 0 || language >= snd::kSndLanguageCount) {
    std::fprintf(stderr, "mkcomm: no language \"%s\" (0-6)\n", argv[2]);
    return 2;
  }
  try {
    const int l = static_cast<int>(language);
    const commentary::Script script = commentary::BuildScript(l);
    std::vector<std::vector<std::int16_t>> speech;
    // Phrase i in the wad is script.texts[i], the index the event table's phrase nodes use.
    for (const std::string& text : script.texts) speech.push_back(commentary::Speak(l, text));
    const commentary::PhraseFiles files = commentary::PackPhrases(speech);
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / commentary::FolderName(l);
    // Creates the folder and any missing parents before the three files are written.
    std::filesystem::create_directories(folder);
    Write(folder / "comm.wad", files.wad);
    Write(folder / "comm.idx", files.idx);
    Write(folder / "eventtab.bin", script.eventtab);
    std::printf("mkcomm: %s: %zu phrases, %zu bytes of speech\n", commentary::FolderName(l).c_str(),
                script.texts.size(), files.wad.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkcomm: %s\n", e.what());
    return 1;
  }
  return 0;
}
