#include "render/queue/gfx_View.h"

#include "render/queue/gfx_RenderQueue.h"

namespace {

gfx_ViewportRecord MakeViewport(int x, int y, int width, int height) {
  return gfx_ViewportRecord{44, x, y, width, height, -1.0f, 1.0f, 2.0f, 2.0f, 0, 1.0f};
}

}  // namespace

gfx_View::gfx_View()
    : m_Viewport(MakeViewport(0, 0, 512, 512)), m_Camera(Matrix44::kIdentity), m_InverseCamera(Matrix44::kIdentity) {
  gfx_Frustum::Build(m_Frustum, m_Camera, m_Near, m_Far, m_Fov);
}

gfx_View::~gfx_View() {
  // mend: a view deleted while it was the render queue's current one stayed current, and
  // the next frame's end read the deleted view (a camera deleted with its view after the
  // frame that used it, such as the session screens' camera at a session's end).
  gfx_RenderQueue::ForgetView(this);
}

void gfx_View::SetMatrix(const Matrix44& matrix) {
  m_Camera = matrix;
  m_InverseCamera = matrix;
  Matrix44::InvertRigid(m_InverseCamera);
}

void gfx_View::SetFovValues(float fov) {
  m_Fov = fov;
  m_Zoom = kDefaultFov / fov;
  m_Scale = fov * static_cast<float>(m_Viewport.height) * 0.0042125206f;
}

int gfx_View::SetPerspective(float nearDistance, float farDistance, float fov) {
  m_Near = nearDistance;
  m_Far = farDistance;
  SetFovValues(fov);
  return 1;
}

float gfx_View::SetFov(float fov) {
  SetFovValues(fov);
  return m_Zoom;
}

void gfx_View::SetFar(float farDistance) {
  m_Far = farDistance;
  UpdateFrustum();
}

void gfx_View::UpdateFrustum() { gfx_Frustum::Build(m_Frustum, m_Camera, m_Near, m_Far, m_Fov); }

void gfx_View::SetViewport(int x, int y, int width, int height) {
  // The renderer's viewport hand-over copies the record into the view.
  m_Viewport = MakeViewport(x, y, width, height);
}

gfx_View* gfx_View_Create() { return new gfx_View; }

gfx_View* gfx_View_Create2() { return gfx_View_Create(); }

void gfx_View_Destroy(gfx_View** holder) {
  if (!holder || !*holder) return;
  delete *holder;
  *holder = nullptr;
}
