// The model-list compiler: geometry built in code (triangles with position, normal,
// texture coordinates, colour and a texture index) becomes the DMA lists the game's
// model binding walks and the render queue CALLs (".vif" parts and sections, and the
// landscape's and the models' lists).
//
// A list is written with the placeholders the binding replaces:
// - each texture is selected by a register block: STCYCL 4/4, UNPACK V4-32 of five
//   quadwords with immediate 0xC032 (a GIF tag for four A+D writes, the TEX1 write
//   whose first word is the K entry, the texture reference {index, 0x87654321} and the
//   two quadwords it grows into), then MSCAL 2 (TEX1 and the texture's level count
//   set by the binding);
// - triangles go in vertex batches, one CNT tag each: STCYCL WL 1 / CL 4 (CL 3 without
//   normals), UNPACK V4-32 of the GIF tag (NLOOP, EOP, PRE, PRIM triangle list with
//   Gouraud shading and alpha blending, texture mapping when textured, NREG 3, REGS
//   ST, RGBAQ, XYZF2) to 0, the streams the stage mode carries (colours V4-8 to 2;
//   texture coordinates as masked V2-32 to 3, whose z and w come from the row and
//   column registers, 1.0 and 0, which every frame's prologue sets; positions V3-32 to
//   1; normals V3-32 to 4), each relative to the double buffer, then MSCAL 4 (one
//   model-list batch). A list without a colour stream (stage mode 1) still fills the
//   colour slots with the vertices' colours, by a V4-8 UNPACK after its last stream,
//   which the binding steps over: the lit program keeps the slot's alpha and the
//   chrome passes' reflection programs its colour, so they must not find whatever an
//   earlier batch left there (alpha 128 draws opaque, colour 128 shows a texture as
//   it is);
// - positions are written as the model has them: the binding negates them into the
//   vertex units' world convention and measures the model's box from them, so a
//   bound list's box is the negated box of the positions given here; normals are
//   written negated, since the binding takes them as they stand and the lighting meets
//   them in that convention (the model's outward normals are given here);
// - batches hold at most as many vertices as the lit and clipping programs take in
//   one go: 24 with normals (four input quadwords a vertex), 27 without, each a whole
//   number of triangles, so input and output stay inside the program's areas of the
//   double buffer.
//
// A managed list is one RET-ended sub-list per texture, in texture order (sub-list j
// selects texture j, then draws the triangles of texture j), plus a closing sub-list
// holding only its RET; a list with no textures is one RET-ended sub-list of
// untextured triangles. Untextured triangles (texture index -1) of a textured list
// join the first sub-list, drawn after texture 0's. Triangles textured by the render
// device's default image (kDefaultImage) get a register block whose texture reference
// is -1, which the binding resolves to that image, and close the last sub-list (or the
// list); a managed list with one texture cannot hold them, since its one sub-list is
// the one the chrome passes redraw. The chrome passes of the LOD
// meshes select their own texture and CALL only the first sub-list, whose own
// selection of texture 0 then follows theirs: the chrome passes of a part reflect the
// triangles of its first texture, mapped by that texture. An unmanaged list is one
// END-ended list, textures selected in order as above.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace model {

struct Vertex {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 1, nz = 0;
  float u = 0, v = 0;
  std::uint8_t r = 128, g = 128, b = 128, a = 128;
};

// A triangle's texture index for the render device's default image: the 128 x 32
// off-screen target the rear-view mirror draws into, sampled as 32-bit colour (texture
// coordinates 0-1 span the whole image).
inline constexpr int kDefaultImage = -2;

struct Triangle {
  std::array<Vertex, 3> v;
  int texture = 0;  // index into the geometry's textures, -1 for none, or kDefaultImage
};

struct Geometry {
  std::vector<std::string> textures;  // names as the list's owner stores them
  std::vector<Triangle> triangles;
};

// The streams a list carries besides the GIF tag and the positions, as the binding's
// stage mode names them: 0 every stream, 1 no colours (lit models), 2 no texture
// coordinates.
enum StageMode : int { kStageAll = 0, kStageNoColours = 1, kStageNoTextureCoordinates = 2 };

struct ListOptions {
  int stageMode = kStageNoColours;
  bool normals = true;
  bool managed = true;  // RET-ended sub-lists; else one END-ended list
  std::uint32_t tex1Entry = 0;  // the K entry every register block names (0-264)
  bool endWithRet = false;      // an unmanaged list ends in RET (a packet to CALL), not END
  // The index each texture's reference names, by the geometry's texture order (a
  // landscape leaf names the landscape's textures); empty: the texture's own index.
  std::vector<int> references;
};

// The largest batch, in vertices, with and without normals.
inline constexpr int kLitBatchVertices = 24;
inline constexpr int kUnlitBatchVertices = 27;

// The list's bytes, a whole number of quadwords. Throws std::invalid_argument for a
// triangle whose texture index is outside the textures, or a stage mode other than
// 0-2, or references that do not give one index per texture, or default-image
// triangles in a managed list of one texture or in a list without texture coordinates.
std::vector<std::uint8_t> CompileList(const Geometry& geometry, const ListOptions& options);

// The box of the positions: {min x, y, z}, {max x, y, z}. Throws for no triangles.
std::array<std::array<float, 3>, 2> Bounds(const Geometry& geometry);

}  // namespace model
