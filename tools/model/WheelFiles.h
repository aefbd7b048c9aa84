// The wheel renderer's files: "tyres\release\wheelnames.ini" (the eleven wheel-style
// names) and "tyres\release\wheelandspecnew.whl" (12 levels of detail x 6 blocks of
// prebuilt packets: front and rear tread, front and rear rim, front and rear third),
// with the tread, rim, hot-rim and shadow textures the race client loads.
//
// The packets are emitted exactly as the game's packet builder writes a lit triangle
// batch packet (one RET tag, then for every batch of at most four triangles the GIF tag
// unpacked to VU1 address 0 of the double buffer, the colour, texture-coordinate,
// position and normal streams and MSCNT): position-independent, selecting no texture
// and no program, so the renderer loads the file whole, sets the program, lights and
// texture of each wheel and CALLs them where they lie.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace iso {
class Tree;
}

namespace model {

inline constexpr int kWheelLevels = 12;
inline constexpr int kWheelStyles = 11;
inline constexpr const char* kWheelNamesFile = "tyres\\release\\wheelnames.ini";
inline constexpr const char* kWheelModelFile = "tyres\\release\\wheelandspecnew.whl";

// One lit vertex of a wheel packet.
struct WheelVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};

// The packet of a lit triangle list, as the game's packet builder writes it.
std::vector<std::uint8_t> LitTrianglePacket(const std::vector<std::array<WheelVertex, 3>>& triangles);
// The style names, one a line.
std::string WheelNamesText();
// The style names themselves.
std::array<std::string, kWheelStyles> WheelStyleNames();
// The whole model file.
std::vector<std::uint8_t> WheelModelBytes();
// A model file of the given blocks (level-major, six per level), as the format lays
// them out (for tests and seeds).
std::vector<std::uint8_t> WheelModelBytesOf(const std::vector<std::vector<std::uint8_t>>& blocks);
// Adds both files, the tread, rim and hot-rim textures and the three shadow textures.
void AddWheelFiles(iso::Tree& tree);

}  // namespace model
