// wadrm: writes a copy of a pack archive without some of its entries.
//   wadrm PACK OUT NAME...
// NAME as the game asks for the file ("tracks\melbourn\melbourn.sod"); a name the pack
// does not hold is an error, so that nothing is taken out by mistake.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/wad/PackEdit.h"

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: wadrm PACK OUT NAME...\n  writes PACK to OUT without the entries NAME\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "wadrm: cannot read \"%s\"\n", argv[1]);
    return 1;
  }
  const std::vector<std::uint8_t> pack((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> names(argv + 3, argv + argc);
  try {
    const std::vector<std::uint8_t> out = wad::RemoveEntries(pack, names);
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
