/*
 * A single renderer, made by Get and freed by Destroy, keeps every car_Shadow in a list per kind
 * and draws them in its scene layer. Draw first lays every shadow onto the current track surface.
 * Then, for each kind, it binds the texture and a blend-state packet, writes each drawn shadow's
 * world corners and colour into that shadow's packet for the current parity, and calls the packet.
 * Update flips the parity once a frame, so successive frames write different packet copies.
 */
#include "game/car/car_ShadowRenderer.h"

#include <algorithm>

#include "game/car/car_Shadow.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/texture/gfx_TextureCache.h"
#include "server/physics/col_TrackSurface.h"

namespace {

// This is null until Get and again after Destroy or ForgetMachine.
car_ShadowRenderer* s_pRenderer = nullptr;

void* StatePacket(int a, int b, int c, int d, int depthMethod) {
  gfx_PacketBuilder* builder = gfx_PacketBuilder::Get();
  builder->Begin(0, 0);
  builder->BeginTag();
  builder->BeginGsRegs(0);
  builder->SetAlpha(a, b, c, d, 0);
  // The last argument sets the depth method: 3 for the shadow state and 2 for the reflection
  // state.
  builder->SetTest(1, 5, 126, 1, 0, 0, 1, depthMethod);
  builder->EndGsRegs();
  builder->EndTag();
  builder->End();
  return builder->Detach();
}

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

// Only the pointer is dropped and nothing is freed, so the next Get makes a fresh renderer.
void car_ShadowRenderer::ForgetMachine() { s_pRenderer = nullptr; }

car_ShadowRenderer::car_ShadowRenderer() : scn_Renderable(kLayer), scn_SceneObject(kLayer) {
  // Capacities are reserved per kind, so adding up to these counts does not reallocate.
  m_Lists[0].reserve(22);
  m_Lists[1].reserve(154);
  m_Lists[2].reserve(22);
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  m_pTextures[0] = cache->Load("cars\\shadow3alphacol.tga", -1);
  m_pTextures[1] = cache->Load("cars\\generalshadow.tga", -1);
  m_pTextures[2] = cache->Load("cars\\lightreflect.tga", -1);
  // Shadow: (source - destination) x source alpha + destination; reflection: source x
  // source alpha + destination; both pass pixels of alpha at least 126.
  m_pShadowState = StatePacket(0, 1, 0, 1, 3);
  m_pReflectionState = StatePacket(0, 2, 0, 1, 2);
}

car_ShadowRenderer::~car_ShadowRenderer() {
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  for (gfx_Texture*& t : m_pTextures)
    if (t != nullptr) cache->ReleaseRef(&t);
  if (m_pShadowState != nullptr) Scene_FreeAfterFrame(m_pShadowState);
  if (m_pReflectionState != nullptr) Scene_FreeAfterFrame(m_pReflectionState);
  // Shadows still listed go with the renderer; their owners must not delete them again,
  // so the renderer is deleted only with the race assets, after the cars.
  for (std::vector<car_Shadow*>& list : m_Lists) {
    std::vector<car_Shadow*> left;
    // The list is swapped out first. Each deleted shadow's destructor calls Remove on this
    // renderer, which then finds an empty list instead of erasing from the vector being walked.
    left.swap(list);
    for (car_Shadow* s : left) delete s;
  }
}

void car_ShadowRenderer::Add(car_Shadow* shadow) {
  // A kind outside 0 to 2 is never listed, so such a shadow is never laid or drawn.
  if (shadow->m_Kind >= 0 && shadow->m_Kind < 3) m_Lists[shadow->m_Kind].push_back(shadow);
}

void car_ShadowRenderer::Remove(car_Shadow* shadow) {
  // Every occurrence is erased from all three lists; a shadow that was never added leaves them
  // unchanged.
  for (std::vector<car_Shadow*>& list : m_Lists) list.erase(std::remove(list.begin(), list.end(), shadow), list.end());
}

void car_ShadowRenderer::Draw() {
  gfx_RenderQueue::SetMicroProgram(0, 1);
  const col_TrackSurface* surface = col_TrackSurface::Current();
  // Hidden shadows are laid too, kind 0 first, so part shadows copy hints the body shadow updated
  // this frame.
  for (std::vector<car_Shadow*>& list : m_Lists)
    for (car_Shadow* s : list) s->Lay(surface);
  m_Drawn = 0;
  // Part and wheel shadows are drawn first, then body shadows, and reflections last.
  static constexpr int kOrder[3] = {1, 0, 2};
  for (int kind : kOrder) {
    // An empty kind binds no texture or state.
    if (m_Lists[kind].empty()) continue;
    gfx_RenderQueue::SetTexture(m_pTextures[kind]);
    // Kinds 0 and 1 share the shadow state; only kind 2 uses the reflection state.
    void* state = kind == 2 ? m_pReflectionState : m_pShadowState;
    if (state != nullptr) gfx_RenderQueue::Call(state);
    for (car_Shadow* s : m_Lists[kind]) {
      if (!s->Drawn()) continue;
      DrawShadow(*s);
      ++m_Drawn;
    }
  }
}

void car_ShadowRenderer::DrawShadow(const car_Shadow& shadow) {
  const int copy = m_Parity & 1;
  float* p = shadow.m_pPositions[copy];
  std::uint32_t* c = shadow.m_pColours[copy];
  if (p == nullptr || c == nullptr) return;
  // The form the vertex program takes for these packets: negated, lifted a little.
  for (int i = 0; i < 4; ++i) {
    const Vec4& w = shadow.m_WorldCorners[i];
    p[3 * i] = -w.x;
    p[3 * i + 1] = -w.y - 0.0075f;
    p[3 * i + 2] = -w.z;
    // All four vertices take the same colour, so the quad is tinted uniformly.
    c[i] = shadow.m_Colour;
  }
  gfx_RenderQueue::Call(shadow.m_pPackets[copy]);
}
