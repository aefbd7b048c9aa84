// The track's static scenery: terrain, track surface, buildings, trees and backdrop, as
// one renderable of layer 3. It loads the landscape files, prepares the six render
// trees and draws them each frame in six depth bands whose limits follow the track's
// distances, the field of view and the detail factor; a shorter pass serves the mirror.
//
// Files (little-endian 32-bit words), tried in this order:
//   split: path + ".co1" (the header), ".co2" (the blob, loaded whole) and ".co3" (the
//   textures, then optionally the lights);
//   single: path + ".cod": the header, the blob, the textures, optionally the lights.
// Header, nine words: 0 the format's version (written as 1, not read); 1 the blob's
// size in bytes (the single form's; the split form takes ".co2" whole); 2 the number
// of textures; 3-8 the offsets of the six tree roots in the blob.
// Textures: that many embedded textures (Texture_ReadEmbedded, slots from 8). Lights:
// the bytes after the textures, when there are any, are a light file; otherwise the
// lights come from path + ".lit" (none when it is missing).
//
// Trees by band (what the landscape writer puts in each): root 0 the backdrop, written
// relative to the camera and drawn whole with clipping beyond the near band, through the
// landscape matrix whose row 3 is (camera x, 0, camera z, 1); root 1 the middle band
// (coarse scenery between the near and far band distances); roots 2, 4 and 5 the near
// band (root 2's textures are opaque); root 3 both bands. Main thread only.
#pragma once

#include "core/maths/Matrix44.h"
#include "core/maths/Vector.h"
#include "platform/ee/eetypes.h"
#include "render/queue/gfx_Frustum.h"
#include "render/scene/scn_Renderable.h"
#include "render/texture/TextureManager.h"

class gfx_View;
class io_Stream;

// Off while a camera sets the band distances itself around its draws.
extern s32 g_LandscapeFovAdjust;

class alignas(16) LandscapeRenderable : public scn_Renderable {
 public:
  static constexpr int kRootCount = 6;
  static constexpr int kHeaderWords = 9;
  static constexpr int kTextureSlotBase = 8;
  static constexpr int kFileNameSize = 256;  // a refused file's name, with the terminator

  // Loads the landscape of path; null, with a message on stderr naming the file, when
  // neither form opens or a file is damaged (nothing of it is kept). refused, when given
  // (size bytes), then receives the name of the file refused (path + ".co2", ...).
  static LandscapeRenderable* Load(const char* path, char* refused = nullptr, int size = 0);
  ~LandscapeRenderable() override;

  void Draw() override;
  void DrawMirror() override;
  // The main pass's culling: the frame's items of the six trees in their bands for the
  // view; returns how many of them are root 0's (they come first).
  int Collect(const gfx_View* view);

  // The union of the boxes of the roots of trees 0, 1, 3, 4 and 5 (not 2); min starts at
  // 1e13 and max at -1e13 in each axis.
  void GetBounds(Vec4& min, Vec4& max) const;

  // Render-state copy 0 (alpha test GEQUAL 126 with frame-buffer-only fail, depth
  // GREATER, blend (Cs - Cd) x As + Cd, repeat) and copy 1 (alpha test off).
  const void* StatePacket(int copy) const;

  // The band limits B' and C' of the main pass from the near and far band distances, for
  // a view of field of view fov from the camera at (x, z), with the detail factor, the
  // field-of-view switch and the track index as they are now.
  static void BandLimits(float nearDistance, float farDistance, float fov, float cameraX, float cameraZ,
                         float* nearBand, float* farBand);

  u8* Root(int i) const { return m_Roots[i]; }
  int TextureCount() const { return m_TextureCount; }
  gfx_TextureRecord* Texture(int i) const { return m_pTextures[i]; }
  const u8* Blob() const { return m_pBlob; }
  int BlobBytes() const { return m_BlobBytes; }

  // The track's distances (the track loader writes them after construction).
  float m_NearBand = -1.0f;
  float m_FarBand = 0.0f;

 private:
  LandscapeRenderable();
  // Reads the files of path; on failure file names the one refused.
  int Read(const char* path, char (&file)[kFileNameSize]);
  int ReadTextures(io_Stream* stream, int count);
  int Prepare();
  void BuildStatePackets();
  void Pass(const gfx_View* view, int root, float nearDistance, float farDistance);
  // Row 3 of the landscape matrix becomes (camera x, 0, camera z, 1) of the view.
  void PlaceAtCamera(const gfx_View* view);
  void EmitItems(int first, int last);
  void Emit(const struct LandscapeItem& item);

  u8* m_pBlob = nullptr;
  int m_BlobBytes = 0;
  u8* m_Roots[kRootCount] = {};
  u8* m_pStatePackets = nullptr;
  int m_StatePacketBytes = 0;
  int m_TextureCount = 0;
  gfx_TextureRecord** m_pTextures = nullptr;
  tm_ModelRecord m_Binding{};
  // The backdrop's matrix: the identity but for row 3, the camera's place at each draw.
  Matrix44 m_Matrix = Matrix44::kIdentity;
  gfx_Frustum m_Frustum{};
};
