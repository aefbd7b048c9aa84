#include "tools/loading/LoadingTableWriter.h"

#include <stdexcept>

namespace loading {

namespace {

constexpr std::size_t kNameBytes = 28;

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> LoadingTableBytes(const std::vector<Phase>& phases) {
  std::vector<std::uint8_t> out;
  PutWord(out, static_cast<std::uint32_t>(phases.size()));
  for (const Phase& p : phases) {
    if (p.name.empty() || p.name.size() >= kNameBytes)
      throw std::invalid_argument("loading phase name \"" + p.name + "\" must have 1 to 27 characters");
    out.insert(out.end(), p.name.begin(), p.name.end());
    out.insert(out.end(), kNameBytes - p.name.size(), 0);
    PutWord(out, static_cast<std::uint32_t>(p.bytes));
  }
  return out;
}

const std::vector<Phase>& DemoPhases() {
  // What the game's own loads read from the demo disc, roughly: the first load brings
  // the front end, a race load its track, the sound banks the commentary.
  static const std::vector<Phase> phases = {
      {"firstload", 6000000},
      {"reload", 4000000},
      {"audio", 1500000},
  };
  return phases;
}

void AddLoadingTable(iso::Tree& tree) { tree.AddFile("resource\\loading.bin", LoadingTableBytes(DemoPhases())); }

}  // namespace loading
