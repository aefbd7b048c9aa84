#include "tv/camera/cam_PlayerView.h"

#include "core/maths/crt_Random.h"
#include "core/system/SessionSettings.h"
#include "render/camera/cam_Manager.h"
#include "render/device/Renderer.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"

namespace {

// Offsets from the car in its own axes (x right, y up, z forward), by view set and
// position, and the point looked at (ahead of the car, above its floor).
struct Offset {
  float back, up, ahead;
};
constexpr Offset kOffsets[3][cam_PlayerView::kPositions] = {
    {{6.0f, 2.0f, 4.0f}, {10.0f, 3.5f, 6.0f}, {14.0f, 8.0f, 4.0f}},
    {{8.0f, 2.5f, 5.0f}, {12.0f, 4.0f, 6.0f}, {18.0f, 10.0f, 4.0f}},
    {{7.0f, 2.2f, 4.0f}, {11.0f, 4.0f, 6.0f}, {16.0f, 9.0f, 4.0f}},
};

Vec4 Row(const Matrix44& m, int r) { return Vec4{m.m[r][0], m.m[r][1], m.m[r][2], 0.0f}; }

Vec4 Along(const Vec4& p, const Vec4& d, float s) { return Vec4{p.x + d.x * s, p.y + d.y * s, p.z + d.z * s, 1.0f}; }

}  // namespace

cam_PlayerView::cam_PlayerView(const char* name, int players) : cam_Camera(name), m_Players(players) {
  m_pView = gfx_View_Create();
  m_pView->SetPerspective(0.5f, 4500.0f, 1.0f);
  if (players == 2) {
    m_pSecondView = gfx_View_Create();
    m_pSecondView->SetPerspective(0.5f, 4500.0f, 1.0f);
  }
  for (Matrix44& m : m_Last) m = Matrix44::kIdentity;
  SetUpViewport();
}

cam_PlayerView::~cam_PlayerView() {
  if (cam_Manager* manager = cam_Manager::Made()) manager->Remove(this);
  gfx_View_Destroy(&m_pView);
  if (m_pSecondView != nullptr) gfx_View_Destroy(&m_pSecondView);
}

void cam_PlayerView::SetUpViewport() {
  if (m_Players == 2) {
    m_pView->SetViewport(0, 0, 512, 256);
    m_pSecondView->SetViewport(0, 256, 512, 256);
  } else {
    m_pView->SetViewport(0, 0, 512, 512);
  }
}

void cam_PlayerView::Activate() { SetUpViewport(); }

void cam_PlayerView::Deactivate() {}

void cam_PlayerView::SetTarget(int player, const Matrix44* body) {
  if (Valid(player)) m_pTarget[player] = body;
}

const Matrix44* cam_PlayerView::Target(int player) const { return Valid(player) ? m_pTarget[player] : nullptr; }

int cam_PlayerView::NextPosition(int player) {
  if (!Valid(player)) return 0;
  m_Position[player] = (m_Position[player] + 1) % kPositions;
  return m_Position[player] == 0 ? 1 : 0;
}

int cam_PlayerView::PreviousPosition(int player) {
  if (!Valid(player)) return 0;
  m_Position[player] = (m_Position[player] + kPositions - 1) % kPositions;
  return m_Position[player] == kPositions - 1 ? 1 : 0;
}

void cam_PlayerView::RandomPosition(int player) {
  if (Valid(player)) m_Position[player] = crt::rand() % kPositions;
}

int cam_PlayerView::Position(int player) const { return Valid(player) ? m_Position[player] : 0; }

void cam_PlayerView::SetHeldView(int player, int on) {
  if (Valid(player)) m_Held[player] = on != 0 ? 1 : 0;
}

int cam_PlayerView::IsHeldView(int player) const { return Valid(player) ? m_Held[player] : 0; }

void cam_PlayerView::SetCornerSignEnabled(int player, int on) {
  if (Valid(player)) m_CornerSign[player] = on;
}

int cam_PlayerView::CornerSignEnabled(int player) const { return Valid(player) ? m_CornerSign[player] : 0; }

void cam_PlayerView::ResetView(int player) {
  if (!Valid(player)) return;
  m_Position[player] = 0;
  m_Held[player] = 0;
}

void cam_PlayerView::ViewMatrix(int player, Matrix44& out) const {
  const Matrix44* target = Target(player);
  if (target == nullptr) {
    out = m_Last[Valid(player) ? player : 0];
    return;
  }
  const Offset& o = kOffsets[m_ViewSet][m_Position[player]];
  const Vec4 car{target->m[3][0], target->m[3][1], target->m[3][2], 1.0f};
  const Vec4 forward = Row(*target, 2);
  const Vec4 up{0.0f, 1.0f, 0.0f, 0.0f};
  // The held view looks back at the car from ahead of it.
  const float side = m_Held[player] ? -1.0f : 1.0f;
  const Vec4 eye = Along(Along(car, forward, -o.back * side), up, o.up);
  const Vec4 look = Along(Along(car, forward, o.ahead * side), up, 0.5f);
  const Vec4 dir{look.x - eye.x, look.y - eye.y, look.z - eye.z, 0.0f};
  Matrix44::FromUnitForwardUp(out, dir, up);
  out.m[3][0] = eye.x;
  out.m[3][1] = eye.y;
  out.m[3][2] = eye.z;
  out.m[3][3] = 1.0f;
}

void cam_PlayerView::Render() {
  scn_Scene* scene = scn_Scene::Get();
  for (int p = 0; p < m_Players; ++p) {
    gfx_View* view = p == 0 ? m_pView : m_pSecondView;
    Matrix44 camera;
    ViewMatrix(p, camera);
    m_Last[p] = camera;
    view->SetMatrix(camera);
    view->SetPerspective(0.5f, g_TrackFarZ, 0.6f);
    view->UpdateFrustum();
    gfx_RenderQueue::SetView(view);
    if (m_Players == 1) gfx_RenderQueue::SelectViewport(0);
    Renderer_ClearView(view);
    scene->Draw(view);
  }
}
