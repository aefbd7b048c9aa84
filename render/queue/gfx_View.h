// A view: what a camera looks through. A field of view (the half-angle from the view
// axis to each side), near and far distances, a zoom and scale that follow the field
// of view, a viewport on the logical 512 x 512 screen, the camera matrix with its
// inverse, and the frustum planes, which the render queue refreshes whenever it makes
// the view current.
#pragma once

#include "core/maths/Matrix44.h"
#include "platform/ee/eetypes.h"
#include "render/queue/gfx_Frustum.h"

// The viewport record: its size in bytes (44), the rectangle in logical screen units,
// then -1.0, 1.0, 2.0, 2.0, 0 and 1.0.
struct gfx_ViewportRecord {
  s32 size;
  s32 x, y, width, height;
  float f0, f1, f2, f3;
  s32 zero;
  float one;
};
static_assert(sizeof(gfx_ViewportRecord) == 44);

// The field of view whose tangent is 0.5: zoom 1.
inline constexpr float kDefaultFov = 0.4636476f;

class alignas(16) gfx_View {
 public:
  gfx_View();
  gfx_View(const gfx_View&) = delete;
  gfx_View& operator=(const gfx_View&) = delete;
  virtual ~gfx_View();

  // The camera matrix and its rigid inverse (world to camera).
  void SetMatrix(const Matrix44& matrix);
  // Stores near, far and the field of view with its zoom and scale; the frustum is not
  // rebuilt. Returns 1.
  int SetPerspective(float nearDistance, float farDistance, float fov);
  // Stores the field of view with its zoom and scale; returns the zoom.
  float SetFov(float fov);
  // Stores far and rebuilds the frustum.
  void SetFar(float farDistance);
  void UpdateFrustum();
  void SetViewport(int x, int y, int width, int height);
  // Stores a viewport record as it is (the renderer's viewport hand-over).
  void SetViewportRecord(const gfx_ViewportRecord& record) { m_Viewport = record; }

  // Stores a field-of-view value alone, zoom and scale kept (the mirror view's).
  void SetFovValueOnly(float fov) { m_Fov = fov; }
  float GetFov() const { return m_Fov; }
  float GetNear() const { return m_Near; }
  float GetFar() const { return m_Far; }
  float GetZoom() const { return m_Zoom; }
  float GetScale() const { return m_Scale; }
  const gfx_ViewportRecord& GetViewport() const { return m_Viewport; }
  const Matrix44& GetMatrix() const { return m_Camera; }
  const Matrix44& GetInverseMatrix() const { return m_InverseCamera; }
  const gfx_Frustum& GetFrustum() const { return m_Frustum; }
  u32 GetClearColour() const { return m_ClearColour; }

 private:
  void SetFovValues(float fov);

  float m_Fov = kDefaultFov;
  float m_Near = 0.5f;
  float m_Far = 1250.0f;
  float m_Zoom = 1.0f;
  float m_Scale = 1.0f;
  gfx_ViewportRecord m_Viewport;
  Matrix44 m_Camera;
  Matrix44 m_InverseCamera;
  gfx_Frustum m_Frustum;
  u32 m_ClearColour = 0x80C0FF;
};

gfx_View* gfx_View_Create();
// The same operation under a second name.
gfx_View* gfx_View_Create2();
// Deletes the view and nulls the holder; nothing for a null holder.
void gfx_View_Destroy(gfx_View** holder);
