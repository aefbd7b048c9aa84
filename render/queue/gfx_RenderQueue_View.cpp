// The view upload, viewport selection and the box test of the render queue.
//
// Points are row vectors and a matrix is four stored rows; A x B applies A, then B.
// The renderer's camera matrix C' is the view's inverse camera matrix with the x and z
// components of rows 0-2 and the y component of row 3 negated (the model data's world
// convention). Every projection uses g_FarDistance, not the view's own far distance.
#include <cassert>
#include <cstring>

#include "core/maths/math_Float.h"
#include "render/device/RenderDevice.h"
#include "render/queue/gfx_HwCodes.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"

float g_ScreenYScale = 0.5f;

namespace {

Matrix44 s_Camera;              // C'
Matrix44 s_Projection;          // P
Matrix44 s_ProjectionToScreen;  // P x S

// out = a x b.
void Multiply(Matrix44& out, const Matrix44& a, const Matrix44& b) {
  Matrix44 r;
  for (int i = 0; i < 4; ++i) vu::Store(r.m[i], vu::Combine(b, a.m[i][0], a.m[i][1], a.m[i][2], a.m[i][3]));
  out = r;
}

void PutRows(u32* w, const Matrix44& m) { std::memcpy(w, m.m, 64); }

}  // namespace

void gfx_RenderQueue::SetView(gfx_View* view) {
  s_CurrentView = view;
  view->UpdateFrustum();
  s_Camera = view->GetInverseMatrix();
  for (int r = 0; r < 3; ++r) {
    s_Camera.m[r][0] = -s_Camera.m[r][0];
    s_Camera.m[r][2] = -s_Camera.m[r][2];
  }
  s_Camera.m[3][1] = -s_Camera.m[3][1];
  UploadCamera(view);
}

void gfx_RenderQueue::UploadCamera(const gfx_View* view) {
  const float fov = view->GetFov();
  const float nearDistance = view->GetNear();
  const float farDistance = g_FarDistance;
  const gfx_ViewportRecord& vp = view->GetViewport();
  const int x = vp.x, y = vp.y, w = vp.width, h = vp.height;
  const int halfW = w >> 1, halfH = h >> 1;

  Flush();
  u32* block = Reserve(29);
  {
    const u64 tag = gfx::DmaTag(gfx::kDmaCnt, 28, 0);
    std::memcpy(block, &tag, 8);
    block[2] = gfx::kVifStcycl44;
    block[3] = gfx::VifUnpackV4_32(28, 0, false);
    block += 4;
  }
  Vec4* constants = reinterpret_cast<Vec4*>(s_Prologue + 16);

  // Projection.
  const float f = static_cast<float>(halfW) / Float_Tan(fov);
  const float hw = nearDistance * static_cast<float>(halfW) / f;
  const float hh = nearDistance * static_cast<float>(halfH) / f;
  Matrix44 p = Matrix44::kIdentity;
  p.m[0][0] = nearDistance / hw;
  p.m[1][1] = nearDistance / hh;
  p.m[2][2] = (farDistance + nearDistance) / (farDistance - nearDistance);
  p.m[2][3] = 1.0f;
  p.m[3][2] = -2.0f * farDistance * nearDistance / (farDistance - nearDistance);
  p.m[3][3] = 0.0f;
  s_Projection = p;

  // Screen matrix: to GS coordinates, the viewport's centre in 12.4-free pixels.
  Matrix44 s = Matrix44::kIdentity;
  s.m[0][0] = f * hw / nearDistance;
  s.m[1][1] = f * g_ScreenYScale * hh / nearDistance;
  s.m[2][2] = -8388350.0f;
  s.m[3][2] = 8388650.0f;
  s.m[3][3] = 1.0f;
  s.m[3][0] = static_cast<float>(x + w + 1536);
  s.m[3][1] = static_cast<float>((y + h - 512) / 2 + 2048 - h / 4 + (halfH == 256 ? 128 : halfH));

  Multiply(s_ProjectionToScreen, p, s);
  Matrix44 worldToScreen, worldToClip;
  Multiply(worldToScreen, s_Camera, s_ProjectionToScreen);
  Multiply(worldToClip, s_Camera, p);

  // Rows 0-3: the default object matrix; 4-11 carry nothing the programs read (the lit
  // objects upload their light matrices there); they are written as zero.
  PutRows(block, g_DefaultObjectMatrix);
  std::memset(block + 16, 0, 8 * 16);
  PutRows(block + 12 * 4, worldToScreen);
  PutRows(block + 16 * 4, worldToClip);
  PutRows(block + 20 * 4, s);
  std::memcpy(block + 24 * 4, &constants[24], 16);
  u32* row25 = block + 25 * 4;
  row25[0] = 4095;
  row25[1] = static_cast<u32>(Float_ToInt((fov - kDefaultFov) * 96.0f));
  row25[2] = static_cast<u32>(-300);
  row25[3] = static_cast<u32>(-25);
  const Vec4 row26{-0.42f / fov, -0.42f / fov, 0.0f, 0.0f};
  std::memcpy(block + 26 * 4, &row26, 16);
  std::memcpy(block + 27 * 4, &constants[27], 16);

  // Kept for the next frame's prologue.
  constants[26] = row26;
  std::memcpy(&constants[20], s.m, 64);
  std::memcpy(&constants[16], worldToClip.m, 64);
  std::memcpy(&constants[0], g_DefaultObjectMatrix.m, 64);
  std::memcpy(&constants[12], worldToScreen.m, 64);

  SetScissor(x, y, w, h);
}

void gfx_RenderQueue::SelectViewport(int index) {
  Flush();
  const RenderDevice_Viewport& vp = g_Viewports[index];
  Call(vp.doubleBuffered && (g_FrameCount & 1) ? vp.packetB : vp.packetA);
}

int gfx_RenderQueue::ClipBox(const Vec4* corners, const Matrix44& matrix) {
  Vec4 mn{0, 0, 0, 1}, mx{0, 0, 0, 1};
  for (int i = 0; i < 8; ++i) {
    Vec4 q;
    Matrix44::Transform(matrix, q, Vec4{-corners[i].x, -corners[i].y, -corners[i].z, corners[i].w});
    if (i == 0) {
      mn = q;
      mx = q;
      continue;
    }
    mn.x = q.x < mn.x ? q.x : mn.x;
    mn.y = q.y < mn.y ? q.y : mn.y;
    mn.z = q.z < mn.z ? q.z : mn.z;
    mx.x = q.x > mx.x ? q.x : mx.x;
    mx.y = q.y > mx.y ? q.y : mx.y;
    mx.z = q.z > mx.z ? q.z : mx.z;
  }
  s_BoxCorners[0] = Vec4{mx.x, mx.y, mx.z, 1.0f};
  s_BoxCorners[1] = Vec4{mn.x, mx.y, mx.z, 1.0f};
  s_BoxCorners[2] = Vec4{mn.x, mn.y, mx.z, 1.0f};
  s_BoxCorners[3] = Vec4{mx.x, mn.y, mx.z, 1.0f};
  s_BoxCorners[4] = Vec4{mx.x, mx.y, mn.z, 1.0f};
  s_BoxCorners[5] = Vec4{mn.x, mx.y, mn.z, 1.0f};
  s_BoxCorners[6] = Vec4{mn.x, mn.y, mn.z, 1.0f};
  s_BoxCorners[7] = Vec4{mx.x, mn.y, mn.z, 1.0f};

  assert(s_CurrentView != nullptr);
  const gfx_Frustum& frustum = s_CurrentView->GetFrustum();
  auto outside = [&frustum](int plane, int corner) {
    const Vec4& p = frustum.planes[plane].plane;
    const Vec4& q = s_BoxCorners[corner];
    return Vec4::Dot(p, q) >= 0.0f;
  };
  for (int plane : {8, 6, 4, 2, 1, 0})
    if (outside(plane, frustum.planes[plane].firstCorner)) return 2;
  for (int plane : {7, 9, 3, 5, 0, 1})
    if (outside(plane, frustum.planes[plane].secondCorner)) return 1;
  return 0;
}

void gfx_RenderQueue::ProjectPoint(const Vec4& point, float* out) {
  const Vec4* c = GetConstantBlock();
  Matrix44 m;
  std::memcpy(m.m, &c[12], 64);
  Vec4 q;
  Matrix44::Transform(m, q, Vec4{-point.x, -point.y, -point.z, 1.0f});
  out[0] = q.x / q.w - 1792.0f;
  out[1] = q.y / (q.w / 2.0f) - 3840.0f;
}

float gfx_RenderQueue::ProjectDepth(const Vec4& point) {
  const Vec4* c = GetConstantBlock();
  Matrix44 m;
  std::memcpy(m.m, &c[12], 64);
  Vec4 q;
  Matrix44::Transform(m, q, Vec4{-point.x, -point.y, -point.z, 1.0f});
  return q.z / q.w;
}
