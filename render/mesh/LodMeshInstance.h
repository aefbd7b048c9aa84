// A LOD mesh model placed in the world: car bodies and their parts, trackside objects.
// Every instance is registered with the layer-8 renderable (LodMeshListRenderable),
// which chooses its level of detail and classifies it against the view each time a
// view is drawn; the groups of layer 10 draw it with those decisions and the chrome
// pass of layer 11 adds reflections to the nearest. The instance also keeps its light
// level, which follows the track surface and the scene's light grid under it.
//
// The owner sets the LOD scale, visible, swap and shade fields directly or through the
// operations below. Main thread only.
#pragma once

#include "core/maths/Matrix44.h"
#include "platform/ee/eetypes.h"

class LodMeshModel;

// The track surface under the instances, as the lighting needs it. The track surface
// (col_TrackSurface) hands itself in while it exists; without one, or where it finds no
// triangle, UpdateLighting leaves the light as it is.
class LodMeshSurface {
 public:
  virtual ~LodMeshSurface() = default;
  // The surface triangle under the position's x and z, searched from hint (a triangle,
  // or -1 for none); -1 when there is none.
  virtual s32 LocateFrom(const Vec4& position, s32 hint) = 0;
  // The triangle's shade, 0-255.
  virtual s32 GetShade(s32 triangle) const = 0;
};

class LodMeshInstance {
 public:
  // privateCopy 0: the model comes from the shared cache; otherwise the instance loads
  // its own copy of name + ".vif" and makes it blended. Fatal when the file is
  // missing or corrupt.
  LodMeshInstance(const char* name, int privateCopy);
  LodMeshInstance(const LodMeshInstance&) = delete;
  LodMeshInstance& operator=(const LodMeshInstance&) = delete;
  // Leaves the list renderable and the model's instances; a private copy is
  // destroyed, a shared model released to the cache.
  virtual ~LodMeshInstance();

  void SetMatrix(const Matrix44& matrix, float scroll);
  // matrix moved by offset in its own frame (Matrix44::TranslateLocal).
  void SetTransform(const Matrix44& matrix, const Vec4& offset, float scroll);
  // shade = 96 - (int)(x * 64).
  void SetShade(float x);
  void SetVisible(int flag) { m_Visible = flag; }
  // Moves the light level towards the track's light under the instance by at most 16.
  void UpdateLighting();

  // The track surface the lighting follows (null: none loaded).
  static void SetTrackSurface(LodMeshSurface* surface);
  static LodMeshSurface* GetTrackSurface();

  Matrix44 m_Matrix;              // the placement; row 3 is the position
  float m_LodScale = 1.0f;        // multiplies the distance measure
  s32 m_Level = 0;                // this frame's level of detail, 0 finest .. 3
  float m_Distance = 0.0f;        // this frame's distance measure
  s32 m_Clip = 2;                 // 0 inside the view, 1 crossing its edges, 2 not drawn
  float m_ReflectionScroll = 0.0f;
  s32 m_SurfaceHint = -1;         // the surface triangle found last
  s32 m_Light = 255;
  s32 m_Visible = 1;
  s32 m_PrivateCopy;
  s32 m_Shade = 96;               // the chrome pass's reflection strength
  s32 m_Swap = 0;                 // 0: the model's swap texture A, else B
  LodMeshModel* m_pModel;
};
