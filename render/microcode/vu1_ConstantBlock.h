// VU1 data memory as the render queue and the microprograms share it (quadword
// addresses). The render queue uploads the constant block (0-30) at the start of every
// frame and the fan tags (31-286) once at start-up; the programs keep their own state
// from 287 on and read their batches from the double buffer at 639.
#pragma once

#include <cstdint>

struct vu1_ConstantBlock {
  // Sent by the render queue.
  static constexpr std::uint32_t kObjectMatrix = 0;      // 0-3: object matrix (rows)
  static constexpr std::uint32_t kLightDirections = 4;   // 4-6: x, y, z rows of the four directions
  static constexpr std::uint32_t kAmbient = 7;           // ambient colour, or texture offset a, b and scale c
  static constexpr std::uint32_t kLightColours = 8;      // 8-11: colours of the four lights
  static constexpr std::uint32_t kWorldToScreen = 12;    // 12-15
  static constexpr std::uint32_t kWorldToClip = 16;      // 16-19
  static constexpr std::uint32_t kClipToScreen = 20;     // 20-23
  static constexpr std::uint32_t kMaterial = 24;         // material colour, four integers
  static constexpr std::uint32_t kPatch = 25;            // {mask, base, minimum, maximum} integers
  static constexpr std::uint32_t kSpriteSize = 26;       // sprite size vector
  static constexpr std::uint32_t kSpriteConstants = 27;  // second corner's UV, screen limit (z), guard (w)
  static constexpr std::uint32_t kQwords = 31;           // the block the frame prologue uploads
  static constexpr std::uint32_t kFanTags = 31;          // 31-286: fan tag of each primitive byte
  static constexpr std::uint32_t kFanTagCount = 256;

  // Kept by the programs.
  static constexpr std::uint32_t kCombinedMatrix = 287;  // 287-290: the batch's screen matrix
  static constexpr std::uint32_t kClipTag = 291;         // the batch's tag with the fan's PRIM
  static constexpr std::uint32_t kClipArea = 322;        // clipped fan packets, from 322 or 472
  static constexpr std::uint32_t kClipAreaStride = 150;
  static constexpr std::uint32_t kCurrentProgram = 624;  // x: main entry of the current program
  static constexpr std::uint32_t kClipAreaOffset = 625;  // x: 0 or 150

  // The double buffer (VIF1 BASE and OFFSET): a program reads its batch at TOP and
  // writes its output packet this far above the batch's first quadword.
  static constexpr std::uint32_t kBufferBase = 639;
  static constexpr std::uint32_t kBufferOffset = 200;
  static constexpr std::uint32_t kOutputOffset = 100;
};
