// The FLIC writer: FLC and FLI files of 8-bit frames, as the game's FlicPlayer and any
// standard FLIC reader play them.
//
// Header (128 bytes): size, magic (0xAF12 FLC, 0xAF11 FLI), frames, width, height, depth
// 8, flags, speed (FLC: milliseconds as u32; FLI: 1/70 s as u16), aspect 1:1, and for FLC
// the offsets of frames 1 and 2. Then one frame per picture, no ring frame: a 16-byte
// header (size, type 0xF1FA, chunk count) and its chunks, each padded to an even size.
//
// Each frame is stored in its smallest form: a colour chunk when its palette differs
// from the one before (4 with 8-bit values, or 11 when asked; the writer stores the
// bytes as given, and a standard reader scales chunk 11's values by 4, so callers give
// 6-bit values there), then the smallest of: nothing (the picture is unchanged), black
// (13, an all-zero picture), the delta from the picture before (7 word runs in FLC, 12
// byte runs in FLI; never for the first frame), byte runs (15) and a copy (16).
//
// Runs avoid the count 0, which readers take differently.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/iso/IsoTree.h"

namespace flic {

enum class Format { Flc, Fli };

struct Picture {
  std::vector<std::uint8_t> pixels;   // width x height indices, rows top to bottom
  std::array<std::uint8_t, 768> palette{};  // 256 R, G, B
};

struct Options {
  Format format = Format::Flc;
  int colourChunk = 4;  // 4 or 11
  int milliseconds = 70;  // per frame
};

// Chunk types.
enum : int {
  kColour256 = 4,
  kDeltaFlc = 7,
  kColour64 = 11,
  kDeltaFli = 12,
  kBlack = 13,
  kByteRun = 15,
  kCopy = 16,
};

// Throws std::invalid_argument for sizes outside 1 to 65535, a picture of another size,
// no pictures, or a colour chunk other than 4 and 11.
std::vector<std::uint8_t> FlicFileBytes(int width, int height, const std::vector<Picture>& pictures,
                                        const Options& options);

// The chunk types of each frame of a file written by FlicFileBytes, in order (tests).
std::vector<std::vector<int>> FrameChunkTypes(const std::vector<std::uint8_t>& file);

// The frames of "orvel\anim256.flc" (256 x 256, 72 frames).
std::vector<Picture> DemoAnimation();
// Adds "orvel\anim256.flc" to the disc.
void AddDemoAnimation(iso::Tree& tree);

}  // namespace flic
