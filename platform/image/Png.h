// PNG files for the host layer: frame dumps of the display and the golden pictures
// of the graphics tests. Pixels are RGBA8 words with R in the low byte (the byte
// order R, G, B, A in memory), rows top to bottom, no padding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host::image {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgba;  // width * height pixels
};

// Writes an 8-bit RGBA PNG. Returns false with a message when the file cannot be
// written or the size is not positive or does not match the pixel count.
bool WritePng(const std::string& path, const Image& image, std::string* error);

// Reads any PNG that libpng can expand to 8-bit RGBA (palette, grey, 16-bit and
// interlaced files included). Returns false with a message for a missing or bad file.
bool ReadPng(const std::string& path, Image* image, std::string* error);

}  // namespace host::image
