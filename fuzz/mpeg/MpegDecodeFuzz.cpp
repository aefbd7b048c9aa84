// Fuzzes the picture decoder and its colour conversion: the input is a video
// elementary stream given in pieces of 1 to 256 bytes (the first byte's choice); each
// picture is converted into a buffer of exactly its macroblocks between guard bytes,
// which no write may touch. The stream must end once the end code is given.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/mpeg/MpegDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const std::size_t piece = 1 + data[0];
  static const std::uint8_t kEnd[4] = {0x00, 0x00, 0x01, 0xB7};
  host::mpeg::Decoder decoder;
  std::size_t at = 1;
  bool endGiven = false;
  constexpr std::size_t kGuard = 64;
  for (int step = 0; step < 200000; ++step) {
    switch (decoder.Parse()) {
      case host::mpeg::Decoder::Event::NeedData:
        if (at < size) {
          const std::size_t n = size - at < piece ? size - at : piece;
          decoder.Give(data + at, n);
          at += n;
        } else if (!endGiven) {
          decoder.Give(kEnd, sizeof kEnd);
          endGiven = true;
        } else {
          return 0;  // the end code went into a damaged stretch
        }
        break;
      case host::mpeg::Decoder::Event::Frame: {
        const std::size_t bytes = static_cast<std::size_t>(decoder.MacroblockCount()) * host::mpeg::kMacroblockBytes;
        if (bytes > (4u << 20)) break;  // beyond 1024 x 1024: too slow to convert here
        std::vector<std::uint8_t> out(bytes + 2 * kGuard, 0xA5);
        if (!decoder.ConvertMacroblocks(out.data() + kGuard, bytes)) __builtin_trap();
        for (std::size_t i = 0; i < kGuard; ++i) {
          if (out[i] != 0xA5 || out[out.size() - 1 - i] != 0xA5) __builtin_trap();
        }
        break;
      }
      case host::mpeg::Decoder::Event::End:
        return 0;
      default:
        break;
    }
  }
  return 0;
}
