/*
 * Writes and reads 8-bit RGBA PNG files through libpng, converting between the Image's packed
 * 32-bit pixels (R in the low byte) and the R, G, B, A byte rows libpng works on. Both functions
 * share one error path. The libpng error callback stores libpng's message in a string the caller
 * passed as libpng's error pointer, then long-jumps back to the caller's setjmp, which frees the
 * libpng structures and reports that message. The FILE is owned by a unique_ptr, so it is closed
 * on every return. Reading first has libpng expand whatever layout the file has to 8-bit RGBA, and
 * only then copies the pixels out.
 */
#include "platform/image/Png.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace host::image {
namespace {

// Deleter that lets the unique_ptr close the FILE whenever WritePng or ReadPng returns, including
// after a long jump back to their own setjmp.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The error pointer is optional: when it is null the message is simply discarded.
void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// libpng reports errors through a callback that must not return; the message is kept
// and control goes back to the setjmp point of the caller.
void OnPngError(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  if (text) *text = message;
  png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop a write or a read.
void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

bool WritePng(const std::string& path, const Image& image, std::string* error) {
  // Rejects a non-positive size and a pixel vector whose length is not width * height; a 4 x 3
  // picture, for example, needs exactly 12 words.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height) {
    SetError(error, "cannot write " + path + ": bad picture size");
    return false;
  }
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    SetError(error, "cannot write " + path + ": " + std::strerror(errno));
    return false;
  }
  std::string message;
  // The local message string becomes libpng's error pointer, so OnPngError can fill it before
  // jumping back to the setjmp below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    SetError(error, "cannot write " + path + ": out of memory");
    return false;
  }
  std::vector<png_bytep> rows(image.height);
  // setjmp returns nonzero only when OnPngError long-jumps here; the libpng structures are freed
  // and libpng's own message is reported.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    SetError(error, "cannot write " + path + ": " + message);
    return false;
  }
  png_init_io(png, file.get());
  // 8 bits per channel, RGBA and no interlacing, so each row is exactly width * 4 bytes.
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The words hold R in the low byte, so on a little-endian host each row already is
  // R, G, B, A bytes; convert explicitly to stay independent of the host's order.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(image.width) * image.height * 4);
  // For example, the pixel 0x80FF0010 becomes the bytes 0x10, 0x00, 0xFF, 0x80, that is R, G, B,
  // A.
  for (std::size_t i = 0; i < image.rgba.size(); ++i) {
    std::uint32_t p = image.rgba[i];
    bytes[4 * i + 0] = static_cast<std::uint8_t>(p);
    bytes[4 * i + 1] = static_cast<std::uint8_t>(p >> 8);
    bytes[4 * i + 2] = static_cast<std::uint8_t>(p >> 16);
    bytes[4 * i + 3] = static_cast<std::uint8_t>(p >> 24);
  }
  // Row y points into the one contiguous buffer at byte y * width * 4; with width 10, row 2 starts
  // at byte 80.
  for (int y = 0; y < image.height; ++y) rows[y] = bytes.data() + static_cast<std::size_t>(y) * image.width * 4;
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Flushing here surfaces a buffered write error, because the closer ignores the result of
  // fclose.
  if (std::fflush(file.get()) != 0) {
    SetError(error, "cannot write " + path + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

bool ReadPng(const std::string& path, Image* image, std::string* error) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    SetError(error, "cannot read " + path + ": " + std::strerror(errno));
    return false;
  }
  png_byte signature[8] = {};
  // The 8-byte signature is checked by hand first, so a non-PNG file gets a plain message instead
  // of one from libpng.
  if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    SetError(error, "cannot read " + path + ": not a PNG file");
    return false;
  }
  std::string message;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    SetError(error, "cannot read " + path + ": out of memory");
    return false;
  }
  // Declared before setjmp so that a long jump out of libpng leaves them valid.
  std::vector<std::uint8_t> bytes;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    SetError(error, "cannot read " + path + ": " + message);
    return false;
  }
  png_init_io(png, file.get());
  // Tells libpng that the signature bytes have already been consumed from the stream.
  png_set_sig_bytes(png, sizeof signature);
  // Files wider or taller than 16384 pixels make libpng raise an error, which lands in the setjmp
  // branch above.
  png_set_user_limits(png, 16384, 16384);
  png_read_info(png, info);
  // These transformations bring every input to 8-bit RGBA. Palette, low-depth grey and
  // transparency chunks are expanded, 16-bit channels are cut to 8 bits, grey becomes RGB, and an
  // opaque 0xff alpha is appended where the file has none.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  // Lets png_read_image run all interlace passes itself, so interlaced files fill the rows
  // completely.
  png_set_interlace_handling(png);
  // Refreshes info so that the row size below reflects the transformed layout, not the file's.
  png_read_update_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // After the transformations a row must be exactly 4 bytes per pixel, for example 400 bytes for
  // width 100; anything else is refused.
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4) {
    png_destroy_read_struct(&png, &info, nullptr);
    SetError(error, "cannot read " + path + ": unsupported pixel layout");
    return false;
  }
  bytes.resize(static_cast<std::size_t>(width) * height * 4);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = bytes.data() + static_cast<std::size_t>(y) * width * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  // *image is written only after the whole read has succeeded, so every failure path leaves it
  // untouched.
  image->width = static_cast<int>(width);
  image->height = static_cast<int>(height);
  image->rgba.resize(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < image->rgba.size(); ++i) {
    // The bytes promote to int, so alpha is cast to uint32 first; shifting it left by 24 as an int
    // could reach the sign bit.
    image->rgba[i] = bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 |
                     static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24;
  }
  return true;
}

}  // namespace host::image
