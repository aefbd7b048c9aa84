// A view made current for the particle tests: the eye at (0, 1, -10) looking along +z,
// so an emitter at the origin is in view and 10 units away (times the view's scale).
#pragma once

#include "core/maths/Matrix44.h"
#include "render/device/Renderer.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"

class ParticleTestView {
 public:
  ParticleTestView() {
    Renderer::Get()->Init();
    m_pView = gfx_View_Create();
    m_pView->SetViewport(0, 0, 512, 512);
    m_pView->SetPerspective(0.5f, 1000.0f, kDefaultFov);
    Look(Vec4{0.0f, 1.0f, -10.0f, 1.0f}, Vec4{0.0f, 0.0f, 1.0f, 0.0f});
  }
  ~ParticleTestView() {
    gfx_RenderQueue::ForgetView(m_pView);
    gfx_View_Destroy(&m_pView);
  }
  ParticleTestView(const ParticleTestView&) = delete;
  ParticleTestView& operator=(const ParticleTestView&) = delete;

  void Look(const Vec4& eye, const Vec4& forward) {
    Matrix44 m;
    Matrix44::FromForwardUp(m, forward, Vec4{0.0f, 1.0f, 0.0f, 0.0f});
    Matrix44::SetRow(m, 3, eye);
    m_pView->SetMatrix(m);
    gfx_RenderQueue::SetView(m_pView);
  }
  gfx_View* View() const { return m_pView; }

 private:
  gfx_View* m_pView = nullptr;
};
