// The commentary's phrase index (comm.idx) on any bytes: a file that passes the check
// has every entry read; each must lie inside the file and start on a sector.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sonra/commentary/SndEventTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> idx(data, data + size);
  const int n = SndPhraseIndex_Check(idx.data(), static_cast<int>(idx.size()));
  if (n < 0) return 0;
  if (4 + 8 * static_cast<std::size_t>(n) > size) __builtin_trap();
  for (int i = 0; i < n; ++i) {
    const SndPhrase p = SndPhraseIndex_Entry(idx.data(), i, 1000);
    if (p.sector < 1000 || p.zero != 0) __builtin_trap();
  }
  return 0;
}
