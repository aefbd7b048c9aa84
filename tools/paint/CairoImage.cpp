/*
 * Converts a cairo ARGB32 surface, whose colour is premultiplied, into straight-alpha RGBA words.
 * Alpha is rescaled so that 255 becomes 128. Painted creates the surface, runs the caller's
 * drawing, and destroys it after conversion.
 */
#include "tools/paint/CairoImage.h"

#include <cstddef>
#include <cstdint>

namespace paint {

host::image::Image FromSurface(cairo_surface_t* surface, int width, int height) {
  // Pending cairo drawing must reach memory before the pixels are read.
  cairo_surface_flush(surface);
  host::image::Image image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = row[x];  // premultiplied 0xAARRGGBB
      const std::uint32_t a = p >> 24;
      std::uint32_t r = 0, g = 0, b = 0;
      if (a != 0) {
        // Undoes premultiplication with rounding: a = 128, r = 64 gives (16320 + 64) / 128 = 128.
        // Fully transparent pixels stay black.
        r = (((p >> 16) & 0xff) * 255 + a / 2) / a;
        g = (((p >> 8) & 0xff) * 255 + a / 2) / a;
        b = ((p & 0xff) * 255 + a / 2) / a;
      }
      // Alpha 255 maps to 128, 128 maps to 64, and 0 stays 0.
      image.rgba[static_cast<std::size_t>(y * width + x)] = r | g << 8 | b << 16 | ((a * 128 + 127) / 255) << 24;
    }
  }
  return image;
}

}  // namespace paint
