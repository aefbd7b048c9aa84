// Fuzzes the FLIC frame reader and chunk decoders: any bytes after a 128-byte header
// (whose width and height, at most 256, size the picture) are read frame by frame into
// a picture with guard bytes around it, which no write may touch.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/files/io_MemoryStream.h"
#include "fuzz/support/FuzzSupport.h"
#include "render/flic/FlicPlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  if (size < 128) return 0;
  const int width = 1 + (data[8] | data[9] << 8) % 256;
  const int height = 1 + (data[10] | data[11] << 8) % 256;
  constexpr int kGuard = 64;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height + 2 * kGuard), 0xA5);
  std::vector<std::uint8_t> palette(768 + 2 * kGuard, 0xA5);
  FlicPicture picture{pixels.data() + kGuard, width, height, palette.data() + kGuard};
  io_MemoryStream stream(const_cast<std::uint8_t*>(data + 128), static_cast<int>(size - 128), false);
  FlicFrameBuffer buffer;
  u8 header[FlicPlayer::kFrameHeaderBytes];
  for (int frame = 0; frame < 64 && stream.Available() > 0; ++frame)
    if (!Flic_ReadFrame(&stream, header, buffer, picture)) break;
  delete[] buffer.data;
  for (int i = 0; i < kGuard; ++i) {
    if (pixels[static_cast<std::size_t>(i)] != 0xA5 || pixels[pixels.size() - 1 - static_cast<std::size_t>(i)] != 0xA5)
      __builtin_trap();
    if (palette[static_cast<std::size_t>(i)] != 0xA5 || palette[palette.size() - 1 - static_cast<std::size_t>(i)] != 0xA5)
      __builtin_trap();
  }
  return 0;
}
