// wadrm: writes a copy of a pack archive without some of its entries, or with other
// data in them.
//   wadrm PACK OUT NAME[=FILE]...
// NAME as the game asks for the file ("tracks\melbourn\melbourn.sod"): the entry is
// taken out, or with "=FILE" it holds FILE's bytes instead. A name the pack does not
// hold is an error, so that nothing is changed by mistake.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tools/wad/PackEdit.h"

namespace {

std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: wadrm PACK OUT NAME[=FILE]...\n"
                 "  writes PACK to OUT without the entries NAME, and with FILE's bytes in NAME=FILE\n");
    return 2;
  }
  const std::optional<std::vector<std::uint8_t>> pack = ReadFile(argv[1]);
  if (!pack) {
    std::fprintf(stderr, "wadrm: cannot read \"%s\"\n", argv[1]);
    return 1;
  }
  std::vector<std::string> names;
  std::vector<wad::EntryData> replaced;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::size_t equals = arg.find('=');
    if (equals == std::string::npos) {
      names.push_back(arg);
      continue;
    }
    const std::string file = arg.substr(equals + 1);
    std::optional<std::vector<std::uint8_t>> data = ReadFile(file);
    if (!data) {
      std::fprintf(stderr, "wadrm: cannot read \"%s\"\n", file.c_str());
      return 1;
    }
    replaced.push_back({arg.substr(0, equals), std::move(*data)});
  }
  try {
    const std::vector<std::uint8_t> out = wad::EditEntries(*pack, names, replaced);
    std::ofstream file(argv[2], std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file.flush()) {
      std::fprintf(stderr, "wadrm: cannot write \"%s\"\n", argv[2]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "wadrm: %s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
