// Fuzzes the program-stream demultiplexer: the input (after one byte that places it in
// a ring) is demultiplexed from a ring in reads of 2048 bytes as the movie player
// streams it; every payload piece must lie inside the ring and the bytes consumed
// inside the window, and the whole input must be consumed in the end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/mpeg/PssDemux.h"

namespace {

bool Inside(const std::uint8_t* p, std::uint32_t n, const std::vector<std::uint8_t>& ring) {
  if (n == 0) return true;
  return p >= ring.data() && p + n <= ring.data() + ring.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const std::uint32_t ringSize = 80 * 1024 + 16 * data[0];
  std::vector<std::uint8_t> ring(ringSize);
  host::mpeg::DemuxHandlers h;
  int offers = 0;
  h.packet = [&](const host::mpeg::PesPacket& p) {
    if (!Inside(p.piece[0], p.size[0], ring) || !Inside(p.piece[1], p.size[1], ring) || p.Size() > 65536)
      __builtin_trap();
    if (p.streamId == host::mpeg::kPrivateStream1 && p.Size() < 4) __builtin_trap();
    return (++offers % 7) != 0;  // now and then a packet is refused and offered again
  };
  h.error = [](const char*) {};
  const std::uint8_t* input = data + 1;
  const std::uint32_t total = static_cast<std::uint32_t>(size - 1);
  std::uint32_t writeAt = data[0] * 16u % ringSize, readAt = writeAt, held = 0, fed = 0;
  for (int pass = 0; pass < 100000; ++pass) {
    while (fed < total && ringSize - held >= 2048) {
      const std::uint32_t n = total - fed < 2048 ? total - fed : 2048;
      for (std::uint32_t i = 0; i < n; ++i) ring[(writeAt + i) % ringSize] = input[fed + i];
      writeAt = (writeAt + n) % ringSize;
      held += n;
      fed += n;
    }
    const bool final = fed == total;
    const std::uint32_t used = host::mpeg::DemuxPss({ring.data(), ringSize, readAt, held}, final, h);
    if (used > held) __builtin_trap();
    readAt = (readAt + used) % ringSize;
    held -= used;
    if (final && held == 0) return 0;
  }
  __builtin_trap();  // never got through the input
}
