#include "game/car/car_ShadowRenderer.h"

#include <algorithm>

#include "game/car/car_Shadow.h"
#include "server/physics/col_TrackSurface.h"

namespace {

car_ShadowRenderer* s_pRenderer = nullptr;

}  // namespace

car_ShadowRenderer* car_ShadowRenderer::Get() {
  if (s_pRenderer == nullptr) s_pRenderer = new car_ShadowRenderer;
  return s_pRenderer;
}

car_ShadowRenderer* car_ShadowRenderer::Made() { return s_pRenderer; }

void car_ShadowRenderer::Destroy() {
  delete s_pRenderer;
  s_pRenderer = nullptr;
}

void car_ShadowRenderer::ForgetMachine() { s_pRenderer = nullptr; }

car_ShadowRenderer::car_ShadowRenderer() : scn_Renderable(kLayer), scn_SceneObject(kLayer) {
  m_Lists[0].reserve(22);
  m_Lists[1].reserve(154);
  m_Lists[2].reserve(22);
}

car_ShadowRenderer::~car_ShadowRenderer() {
  // Shadows still listed go with the renderer; their owners must not delete them again,
  // so the renderer is deleted only with the race assets, after the cars.
  for (std::vector<car_Shadow*>& list : m_Lists) {
    std::vector<car_Shadow*> left;
    left.swap(list);
    for (car_Shadow* s : left) delete s;
  }
}

void car_ShadowRenderer::Add(car_Shadow* shadow) {
  if (shadow->m_Kind >= 0 && shadow->m_Kind < 3) m_Lists[shadow->m_Kind].push_back(shadow);
}

void car_ShadowRenderer::Remove(car_Shadow* shadow) {
  for (std::vector<car_Shadow*>& list : m_Lists) list.erase(std::remove(list.begin(), list.end(), shadow), list.end());
}

void car_ShadowRenderer::Draw() {
  const col_TrackSurface* surface = col_TrackSurface::Current();
  for (std::vector<car_Shadow*>& list : m_Lists)
    for (car_Shadow* s : list) s->Lay(surface);
  m_Drawn = 0;
  static constexpr int kOrder[3] = {1, 0, 2};
  for (int kind : kOrder) {
    for (car_Shadow* s : m_Lists[kind]) {
      if (!s->Drawn()) continue;
      DrawShadow(*s);
      ++m_Drawn;
    }
  }
}

void car_ShadowRenderer::DrawShadow(const car_Shadow& shadow) {}
