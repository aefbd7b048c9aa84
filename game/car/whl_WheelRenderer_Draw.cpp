// The wheel renderer's passes: textures, state packets and the prebuilt packets of the
// wheel model, CALLed where the file lies.
#include <cstdio>

#include "game/car/whl_Wheel.h"
#include "game/car/whl_WheelRenderer.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/scene/scn_Scene.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureCache.h"

namespace {

// Indexed by the Tread enum, so the order must match it entry for entry.
constexpr const char* kTreadNames[] = {
    "tyres\\release\\newtyretread5.tga",        "tyres\\release\\tyretread5dirtiest.tga",
    "tyres\\release\\tyretread5Grassiest.tga",  "tyres\\release\\wet\\wettyre.tga",
    "tyres\\release\\wet\\wettyredirtiest.tga", "tyres\\release\\wet\\wettyregrassiest.tga",
    "tyres\\release\\wet\\wettyreblur.tga",     "tyres\\release\\wet\\wettyredirtyblur.tga",
    "tyres\\release\\wet\\wettyregrassyblur.tga", "tyres\\release\\speccytyre64.tga",
    "tyres\\release\\wet\\speccywettyre64.tga",
};
// Indexed by RimFace. Each file name is the style name followed by the form; for example,
// "default" and "wheelblur" give tyres\release\defaultwheelblur.tga.
constexpr const char* kRimForms[3] = {"wheelleft", "wheelblur", "wheelblurier"};
constexpr float kBlur = 0.10471975f;  // pi / 30

// Builds one packet that sets the GS alpha blend from a, b, c and d and the test register from
// atst and aref, then detaches it for the caller to keep. ReleaseTextures frees the two packets
// made from it.
void* StatePacket(int a, int b, int c, int d, int atst, int aref) {
  gfx_PacketBuilder* builder = gfx_PacketBuilder::Get();
  builder->Begin(0, 0);
  builder->BeginTag();
  builder->BeginGsRegs(0);
  builder->SetAlpha(a, b, c, d, 0);
  builder->SetTest(1, atst, aref, 1, 0, 0, 1, 3);
  builder->EndGsRegs();
  builder->EndTag();
  builder->End();
  return builder->Detach();
}

}  // namespace

void whl_WheelRenderer::LoadTextures() {
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  m_pHotRim = cache->Load("tyres\\release\\newwheelhotrim.tga", -1);
  // Treads and rims that fail to load stay null, and null is what the draw passes then set as the
  // texture.
  for (int t = 0; t < kTreads; ++t) m_pTreads[t] = cache->Load(kTreadNames[t], -1);
  for (int style = 0; style < kStyles; ++style) {
    for (int f = 0; f < 3; ++f) {
      char name[96];
      std::snprintf(name, sizeof name, "tyres\\release\\%s%s.tga", m_StyleNames[style], kRimForms[f]);
      m_pRims[style][f] = cache->Load(name, -1);
    }
  }
  // The rim: (source - destination) x source alpha + destination, pixels of alpha above
  // 112; the glow: source x source alpha + destination, colour only.
  m_pRimState = StatePacket(0, 1, 0, 1, 6, 112);
  m_pGlowState = StatePacket(0, 2, 0, 1, 0, 0);
}

void whl_WheelRenderer::ReleaseTextures() {
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  if (m_pHotRim != nullptr) cache->ReleaseRef(&m_pHotRim);
  for (gfx_Texture*& t : m_pTreads)
    if (t != nullptr) cache->ReleaseRef(&t);
  for (auto& style : m_pRims)
    for (gfx_Texture*& t : style)
      if (t != nullptr) cache->ReleaseRef(&t);
  // The state packets may still be called by queued frames, so their release waits for the frame
  // through Scene_FreeAfterFrame.
  if (m_pRimState != nullptr) Scene_FreeAfterFrame(m_pRimState);
  if (m_pGlowState != nullptr) Scene_FreeAfterFrame(m_pGlowState);
  m_pRimState = m_pGlowState = nullptr;
}

const void* whl_WheelRenderer::Packet(int axle, int level, int block) const {
  if (m_pModelData == nullptr) return nullptr;
  // Each level's six blocks are (front, rear) pairs, at index 2 × block + axle. For example, the
  // rear rim is 2 × 1 + 1 = 3, and the front tread is 0. A zero-size block gives null, and that
  // wheel is skipped in that pass.
  const whl_WheelModel::Block& b = m_Model.blocks[level][2 * block + axle];
  return b.size != 0 ? m_pModelData + b.offset : nullptr;
}

const gfx_Texture* whl_WheelRenderer::TreadTexture(const whl_Wheel& wheel) const {
  // Dry tyres (kinds 0-3) use the one dry tread at any speed. Wet tyres switch to the blurred
  // tread once the spin delta passes pi / 30.
  if (wheel.TyreKind() >= 4) return m_pTreads[wheel.m_SpinDelta > kBlur ? kWetBlur : kWet];
  return m_pTreads[kDry];
}

const gfx_Texture* whl_WheelRenderer::OverlayTexture(const whl_Wheel& wheel) const {
  // Dirt takes priority. The grass texture is used only when dirt is exactly zero, and this is
  // called only when dirt or grass is non-zero.
  const bool dirt = wheel.m_DirtLevel != 0.0f;
  if (wheel.TyreKind() < 4) return m_pTreads[dirt ? kDryDirty : kDryGrassy];
  if (wheel.m_SpinDelta > kBlur) return m_pTreads[dirt ? kWetDirtyBlur : kWetGrassyBlur];
  return m_pTreads[dirt ? kWetDirty : kWetGrassy];
}

void whl_WheelRenderer::DrawList(const std::vector<whl_Wheel*>& list, bool ghost) {
  // Only row 0 is written, with the wheel's light colour; the rest of the matrix stays zero for
  // every call.
  Matrix44 colours = Matrix44::kZero;
  // Treads.
  for (whl_Wheel* w : list) {
    const void* tread = Packet(w->Axle(), w->m_DetailLevel, 0);
    if (tread == nullptr) continue;
    colours.m[0][0] = w->m_LightColour.x;
    colours.m[0][1] = w->m_LightColour.y;
    colours.m[0][2] = w->m_LightColour.z;
    gfx_RenderQueue::SetTransformAndLights(w->m_DrawMatrix, w->m_LightMatrix, colours, 1, w->m_Clip ? 1 : 0);
    gfx_RenderQueue::SetTexture(TreadTexture(*w));
    gfx_RenderQueue::Call(tread);
    ++m_DrawnTreads;
  }
  // Dirt and grass over the tread, by the wheel's overlay alpha.
  for (whl_Wheel* w : list) {
    // A wheel with neither dirt nor grass gets no overlay pass and is not counted.
    if (w->m_DirtLevel == 0.0f && w->m_GrassLevel == 0.0f) continue;
    const void* tread = Packet(w->Axle(), w->m_DetailLevel, 0);
    if (tread == nullptr) continue;
    colours.m[0][0] = w->m_LightColour.x;
    colours.m[0][1] = w->m_LightColour.y;
    colours.m[0][2] = w->m_LightColour.z;
    gfx_RenderQueue::SetTransformAndLights(w->m_DrawMatrix, w->m_LightMatrix, colours, 1, w->m_Clip ? 1 : 0);
    gfx_RenderQueue::SetTexture(OverlayTexture(*w));
    // The overlay alpha is 0-128, as UpdateLevels clamps it.
    gfx_RenderQueue::SetBlendMode(static_cast<u32>(w->m_OverlayAlpha), 1);
    gfx_RenderQueue::Call(tread);
    ++m_DrawnOverlays;
  }
  // Rims: the face by how fast the wheel turns.
  if (!ghost && m_pRimState != nullptr) gfx_RenderQueue::Call(m_pRimState);
  for (whl_Wheel* w : list) {
    const void* rim = Packet(w->Axle(), w->m_DetailLevel, 1);
    if (rim == nullptr) continue;
    // Styles outside 0-10 fall back to style 0.
    const int style = w->WheelStyle() >= 0 && w->WheelStyle() < kStyles ? w->WheelStyle() : 0;
    colours.m[0][0] = w->m_LightColour.x;
    colours.m[0][1] = w->m_LightColour.y;
    colours.m[0][2] = w->m_LightColour.z;
    gfx_RenderQueue::SetTransformAndLights(w->m_DrawMatrix, w->m_LightMatrix, colours, 1, w->m_Clip ? 1 : 0);
    gfx_RenderQueue::SetTexture(m_pRims[style][RimFace(w->m_SpinDelta)]);
    gfx_RenderQueue::Call(rim);
    ++m_DrawnRims;
  }
}

void whl_WheelRenderer::DrawPasses() {
  // The counters are reset before the model check, so with no model the tests read all zeros.
  m_DrawnTreads = m_DrawnOverlays = m_DrawnRims = m_DrawnGlows = 0;
  if (m_pModelData == nullptr) return;
  // Both the ordinary lists and the glows run under state packet 2, which is set again at the end
  // so later drawing starts from it.
  gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(2));
  DrawList(m_DrawList, false);
  if (!m_GhostList.empty()) {
    gfx_RenderQueue::Call(scn_Scene::Get()->GetBlendPacket());
    DrawList(m_GhostList, true);
  }
  // The hot rims of the ordinary wheels.
  bool stateSet = false;
  // Glows come only from the ordinary list. The texture and glow state are set once, before the
  // first glow that qualifies, and never when no wheel qualifies.
  for (whl_Wheel* w : m_DrawList) {
    if (w->m_Hidden || !w->m_Attached || !w->m_Glow.active) continue;
    if (!stateSet) {
      gfx_RenderQueue::SetTexture(m_pHotRim);
      if (m_pGlowState != nullptr) gfx_RenderQueue::Call(m_pGlowState);
      stateSet = true;
    }
    // The glow is drawn with its own matrix and no lights, so it is not lit by the scene.
    gfx_RenderQueue::SetTransform(w->m_Glow.matrix, 0, w->m_Clip ? 1 : 0);
    gfx_RenderQueue::Call(GlowPacket(*w));
    ++m_DrawnGlows;
  }
  gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(2));
}

const void* whl_WheelRenderer::GlowPacket(const whl_Wheel& wheel) {
  gfx_PacketBuilder* builder = gfx_PacketBuilder::Get();
  builder->Begin(0, 0);
  builder->BeginTag();
  // Each call rebuilds the packet from the wheel's current colours and returns the builder's
  // packet address.
  builder->BeginBatch(4, 1);
  static constexpr float kS[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  static constexpr float kT[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t c = wheel.m_Glow.vertexColours[i];
    const Vec4& p = wheel.m_Glow.corners[i];
    // The corners are negated through the origin. The bytes are taken red lowest, and alpha is
    // halved, so 255 becomes 127.
    builder->AddVertex(gfx_Vertex{Vec4{-p.x, -p.y, -p.z, 1.0f}, static_cast<s32>(c & 0xFF), static_cast<s32>(c >> 8 & 0xFF),
                                  static_cast<s32>(c >> 16 & 0xFF), static_cast<s32>(c >> 24 >> 1), kS[i], kT[i]});
  }
  builder->EndBatch();
  builder->EndTag();
  builder->End();
  return builder->GetPacket().address;
}

void whl_WheelRenderer::DrawMirrorPass() {
  if (m_pModelData == nullptr) return;
  Matrix44 colours = Matrix44::kZero;
  // -1 matches neither flag, so the first drawn wheel always sets its state. After that, the state
  // packet is called only when the ghost flag changes from one wheel to the next.
  int ghostState = -1;
  for (whl_Wheel* w : m_Wheels) {
    if (w->m_Hidden) continue;
    // The mirror always uses the coarsest level, kMaxLevel, and draws treads only.
    const void* tread = Packet(w->Axle(), kMaxLevel, 0);
    if (tread == nullptr) continue;
    const int ghost = w->m_GhostWheel ? 1 : 0;
    if (ghost != ghostState) {
      gfx_RenderQueue::Call(ghost ? scn_Scene::Get()->GetBlendPacket() : gfx_RenderQueue::GetStatePacket(2));
      ghostState = ghost;
    }
    colours.m[0][0] = w->m_LightColour.x;
    colours.m[0][1] = w->m_LightColour.y;
    colours.m[0][2] = w->m_LightColour.z;
    gfx_RenderQueue::SetTransformAndLights(w->m_DrawMatrix, w->m_LightMatrix, colours, 1, w->m_Clip ? 1 : 0);
    gfx_RenderQueue::SetTexture(TreadTexture(*w));
    gfx_RenderQueue::Call(tread);
  }
}
