// The demo disc's LOD mesh models: every team's car, the default car, the chrome
// pass's two textures and a few trackside props, all made in code.
//
// A car is a lofted single-seater in four models named after its stem: "<stem>_body"
// (monocoque, engine cover, sidepods, helmet), "<stem>_ffin" (front wing), "<stem>_bfin"
// (rear wing) and "<stem>_nose", each with four levels of detail, x to the right, y up,
// z forward; in body coordinates the ground is at y = 0, the front axle at z = 1.82 and
// the rear one at z = -1.145, and the wings and nose are stored about their own points
// (kCarPartOrigins). Their textures lie beside them, named in the model files as the texture
// loader names them (without extension, ".dmp" files): "<stem>_chrome" (the polished
// trim: exhausts, mirrors, the air intake's rim, the wing pillar), "<stem>_livery" (the
// paint; the swap pair's first texture), "<stem>_livery2" (the same design in the
// team's second colours: the swap pair's second) and "<stem>_carbon"; all 128 x 128
// with four levels, so each fits a VRAM slot, and at most three per model. Every part
// names the chrome texture first: a part's first sub-list is its chrome trim, which the
// chrome passes redraw (empty for the parts without trim). The body's two finer levels
// carry the rear-view mirrors' glass, textured by the render device's default image
// (the picture the car view's mirror pass draws), each glass showing its half of that
// picture reversed left to right; the coarsest level, which the mirror pass draws, has
// no glass.
//
// The team description's "model" is the stem; its "texture1" and "texture2" are the
// swap pair's names as the game's texture records hold them (CarSwapTextures).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/iso/IsoTree.h"
#include "tools/model/VifWriter.h"

namespace model {

// The four parts of a car model, in the order the game loads them.
inline constexpr std::array<const char*, 4> kCarParts = {"_body", "_ffin", "_bfin", "_nose"};

// Where each part sits on the body, in body coordinates: the front wing, rear wing and
// nose are built about their own point (the body about the body's origin), so a part
// placed there on the body, or set free where the body held it, stands where it belongs.
// The demo car data names the same three points (tools/descriptions), and they are the
// car physics' fixed wing and nose points, where a wing that comes off starts.
inline constexpr float kCarPartOrigins[4][3] = {
    {0.0f, 0.0f, 0.0f}, {0.0f, -0.01f, 2.46f}, {0.0f, 0.45f, -1.43f}, {0.0f, 0.2f, 2.43f}};

// The default car's stem (the team description's default "model").
inline constexpr const char* kDefaultCarStem = "cars\\default\\default";
// The chrome pass's textures (written as "<name>.dmp").
inline constexpr const char* kEnvMapTexture = "cars\\textures\\envmap128";
inline constexpr const char* kSpecularTexture = "cars\\textures\\specular128";

// The props: trackside objects with fewer levels ("props\cone" two, "props\tyrestack"
// one, in a version 4 file, "props\hoarding" four).
inline constexpr std::array<const char*, 3> kProps = {"props\\cone", "props\\tyrestack", "props\\hoarding"};

// Team t's car model stem, as the team descriptions name it (core/files/RaceNames.h's
// kCarModels: "cars\<team>\<team>").
std::string CarModelStem(int team);

// The swap pair of a car: texture1 the texture its parts are made with, texture2 the
// one that replaces it, as the texture records name them: "<stem>_livery" and
// "<stem>_livery2".
struct SwapPair {
  std::string texture1;
  std::string texture2;
};
SwapPair CarSwapTextures(int team);
SwapPair CarSwapTexturesOfStem(const std::string& stem);

// The colours of a car: body paint, stripe and accent (helmet, nose tip, wing ends),
// RGBA words with R in the low byte.
struct CarColours {
  std::uint32_t primary, secondary, accent;
};
CarColours TeamColours(int team);

// The ".vif" file of one part (0 body, 1 front wing, 2 rear wing, 3 nose) of a car whose
// textures are named after the stem's last component.
VifFile CarPartFile(const std::string& stem, int part);
// The geometry of one level (0 finest .. 3) of one part about its point
// (kCarPartOrigins), texture names as stored.
Geometry CarPartLevel(const std::string& stem, int part, int level);

// Adds a whole car: its four ".vif" files and its three textures.
void AddCar(iso::Tree& tree, const std::string& stem, const CarColours& colours);
// The default car's colours.
CarColours DefaultCarColours();
// Adds "cars\textures\envmap128.dmp" and "cars\textures\specular128.dmp".
void AddChromeTextures(iso::Tree& tree);
// Adds the props' ".vif" files and their textures.
void AddProps(iso::Tree& tree);
// Adds every team's car, the default car, the chrome textures and the props.
void AddDemoModels(iso::Tree& tree);

}  // namespace model
