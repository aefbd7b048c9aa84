/*
 * Keeps one lazily made manager that loads the particle textures, builds an alpha-blended and an
 * additive GS state packet, seeds the particle random source and makes two oil smokes up front.
 * Each Spawn call appends a new effect to the list for its kind, and the manager owns that effect
 * until it is removed or the manager is destroyed. Update restarts the random source from the
 * stored seed, then ranks the water sprays by view distance. Draw walks the lists in a fixed order
 * and selects a texture only for kinds that have something to draw. The destructor defers freeing
 * the state packets, deletes every effect and releases the textures.
 */
#include "world/particles/part_Manager.h"

#include <algorithm>

#include "core/maths/crt_Random.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/scene/scn_Scene.h"
#include "render/texture/gfx_TextureCache.h"

namespace {

// The single manager. Get makes it on first use, Made only reads it, Destroy deletes it, and
// ForgetMachine drops it without deleting.
part_Manager* s_pManager = nullptr;

// Indices into kTextureNames and m_pTextures, so this order must match the names table.
enum Texture {
  kGravel = 0,
  kGrass = 1,
  kDust = 2,
  kSparks = 3,
  kFlame = 4,
  kOil = 5,
  kSmoke = 6,
  kSpray = 7,
  kLens = 8,
  kGlow = 9,
  kFlash = 10,
  kUnused = 11,
  kBubbles = 12
};

// A GS state block: the blend (A, B, C = source alpha, D), alpha test never passing
// with the frame buffer written alone (particles never write depth), depth test
// greater-or-equal, and clamped texture coordinates.
void* StatePacket(int b) {
  gfx_PacketBuilder* builder = gfx_PacketBuilder::Get();
  builder->Begin(0, 0);
  builder->BeginTag();
  builder->BeginGsRegs(0);
  // b is the blend's second input: 1 for the alpha-blended state and 2 for the additive one, as
  // the constructor passes them.
  builder->SetAlpha(0, b, 0, 1, 0);
  builder->SetTest(1, 0, 0, 1, 0, 0, 1, 2);
  builder->SetClamp(1, 1);
  builder->EndGsRegs();
  builder->EndTag();
  builder->End();
  // The caller owns the detached packet; the destructor hands both packets to
  // Scene_FreeAfterFrame.
  return builder->Detach();
}

template <class T>
void DeleteAll(std::vector<T*>& list) {
  // The list is cleared after deleting, so it keeps no dangling pointers.
  for (T* e : list) delete e;
  list.clear();
}

}  // namespace

const char* const part_Manager::kTextureNames[kTextureCount] = {
    "particle\\gravspec.tga",      "particle\\grasscloud.tga",      "particle\\dustcloud2.tga",
    "particle\\flare.tga",         "particle\\exflame.tga",         "particle\\oilsmokecloud.tga",
    "particle\\skidsmokecloud3.tga", "particle\\waterspray.tga",    "particle\\taillight1.tga",
    "particle\\taillightflare2.tga", "particle\\testflare.tga",     "particle\\testflare3.tga",
    "particle\\bubbly.tga"};

part_Manager* part_Manager::Get() {
  if (s_pManager == nullptr) s_pManager = new part_Manager;
  return s_pManager;
}

part_Manager* part_Manager::Made() { return s_pManager; }

void part_Manager::Destroy() {
  delete s_pManager;
  s_pManager = nullptr;
}

void part_Manager::ForgetMachine() {
  s_pManager = nullptr;
  part_LightFlare::ForgetMachine();
}

part_Manager::part_Manager() : scn_Renderable(LAYER_PARTICLES), scn_SceneObject(LAYER_PARTICLES) {
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  // Slot kUnused stays null; the destructor's null check and SelectTexture's null check both allow
  // for that.
  for (int i = 0; i < kTextureCount; ++i)
    if (i != kUnused) m_pTextures[i] = cache->Load(kTextureNames[i], -1);
  m_pAlphaState = StatePacket(1);
  m_pAdditiveState = StatePacket(2);
  // Seed is the random value over 2^31, plus 1; for example, a value of 1073741824 gives a seed of
  // 1.5.
  m_Seed = static_cast<float>(crt::rand()) / 2147483648.0f + 1.0f;
  m_FreeOil[0] = new part_OilSmoke;
  m_FreeOil[1] = new part_OilSmoke;
}

part_Manager::~part_Manager() {
  // Freeing is deferred because Draw queues Calls to these packets within the frame.
  Scene_FreeAfterFrame(m_pAlphaState);
  Scene_FreeAfterFrame(m_pAdditiveState);
  DeleteAll(m_Smoke);
  DeleteAll(m_Grass);
  DeleteAll(m_Dust);
  DeleteAll(m_Gravel);
  DeleteAll(m_Sprays);
  DeleteAll(m_Bubbles);
  DeleteAll(m_LightFlares);
  DeleteAll(m_Flames);
  DeleteAll(m_Sparks);
  DeleteAll(m_Flares);
  // Take and Return move each smoke between matching free and taken slots, so each smoke is
  // deleted once across these two loops.
  for (part_OilSmoke*& smoke : m_FreeOil) delete smoke, smoke = nullptr;
  for (part_OilSmoke*& smoke : m_TakenOil) delete smoke, smoke = nullptr;
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  for (gfx_Texture*& texture : m_pTextures)
    if (texture != nullptr) cache->ReleaseRef(&texture);
}

// ---- Effects -----------------------------------------------------------------------------

part_GravelSpray* part_Manager::SpawnGravelSpray() { return m_Gravel.emplace_back(new part_GravelSpray); }
part_GroundCloud* part_Manager::SpawnGrassCloud(int kind, int big) { return m_Grass.emplace_back(new part_GroundCloud(kind, big)); }
part_GroundCloud* part_Manager::SpawnDustCloud(int kind, int big) { return m_Dust.emplace_back(new part_GroundCloud(kind, big)); }
part_ExhaustFlame* part_Manager::SpawnExhaustFlame() { return m_Flames.emplace_back(new part_ExhaustFlame); }
part_Bubbles* part_Manager::SpawnBubbles(int preset) { return m_Bubbles.emplace_back(new part_Bubbles(preset)); }
part_Sparks* part_Manager::SpawnSparks() { return m_Sparks.emplace_back(new part_Sparks); }
part_TyreSmoke* part_Manager::SpawnTyreSmoke(int kind, int big) { return m_Smoke.emplace_back(new part_TyreSmoke(kind, big)); }
part_WaterSpray* part_Manager::SpawnWaterSpray() { return m_Sprays.emplace_back(new part_WaterSpray); }
part_LightFlare* part_Manager::SpawnLightFlare() { return m_LightFlares.emplace_back(new part_LightFlare); }
part_Flare* part_Manager::SpawnFlare() { return m_Flares.emplace_back(new part_Flare); }

int part_Manager::EffectCount() const {
  return static_cast<int>(m_Smoke.size() + m_Grass.size() + m_Dust.size() + m_Gravel.size() + m_Sprays.size() +
                          m_Bubbles.size() + m_LightFlares.size() + m_Flames.size() + m_Sparks.size() + m_Flares.size());
}

// With both smokes free, the first Take gives taken slot 0 and the second gives slot 1.
part_OilSmoke* part_Manager::TakeOilSmoke() {
  part_OilSmoke* smoke;
  if (m_FreeOil[0] != nullptr) {
    smoke = m_TakenOil[0] = m_FreeOil[0];
    m_FreeOil[0] = nullptr;
  } else if (m_FreeOil[1] != nullptr) {
    smoke = m_TakenOil[1] = m_FreeOil[1];
    m_FreeOil[1] = nullptr;
  } else {
    // With both smokes out, the smoke in taken slot 0 is restarted and handed out again while its
    // earlier holder still has it.
    smoke = m_TakenOil[0];
  }
  smoke->Restart();
  return smoke;
}

void part_Manager::ReturnOilSmoke(part_OilSmoke* smoke) {
  if (smoke == nullptr) return;
  // mend: an oil smoke that is not out (returned twice, or not this manager's) went to
  // free slot 2 all the same, over the effect already there; only a taken one returns.
  const int slot = smoke == m_TakenOil[0] ? 0 : smoke == m_TakenOil[1] ? 1 : -1;
  if (slot < 0) return;
  // A smoke returns to the free slot matching its taken slot, and the next Take checks free slot 0
  // first.
  m_FreeOil[slot] = smoke;
  m_TakenOil[slot] = nullptr;
  smoke->Stop();
}

// Smokes in free slots are not paused, since Stop has already halted them; light flares are never
// touched here.
void part_Manager::SetPaused(int paused) {
  m_Paused = paused;
  for (part_OilSmoke* smoke : m_TakenOil)
    if (smoke != nullptr) smoke->System().SetPaused(paused);
  for (part_TyreSmoke* e : m_Smoke) e->System().SetPaused(paused);
  for (part_GroundCloud* e : m_Grass) e->System().SetPaused(paused);
  for (part_GroundCloud* e : m_Dust) e->System().SetPaused(paused);
  for (part_GravelSpray* e : m_Gravel) e->System().SetPaused(paused);
  for (part_WaterSpray* e : m_Sprays) e->System().SetPaused(paused);
  for (part_ExhaustFlame* e : m_Flames) e->System().SetPaused(paused);
  for (part_Sparks* e : m_Sparks) e->System().SetPaused(paused);
  for (part_Bubbles* e : m_Bubbles) e->System().SetPaused(paused);
  for (part_Flare* f : m_Flares) f->SetPaused(paused);
}

// Only each system's Reset is called, not the effects' Reset overrides, so ages and on flags stay
// as they are; free oil smokes are skipped.
void part_Manager::ResetAll() {
  for (part_OilSmoke* smoke : m_TakenOil)
    if (smoke != nullptr) smoke->System().Reset();
  for (part_TyreSmoke* e : m_Smoke) e->System().Reset();
  for (part_GroundCloud* e : m_Grass) e->System().Reset();
  for (part_GroundCloud* e : m_Dust) e->System().Reset();
  for (part_GravelSpray* e : m_Gravel) e->System().Reset();
  for (part_WaterSpray* e : m_Sprays) e->System().Reset();
  for (part_ExhaustFlame* e : m_Flames) e->System().Reset();
  for (part_Sparks* e : m_Sparks) e->System().Reset();
  for (part_Bubbles* e : m_Bubbles) e->System().Reset();
  for (part_Flare* f : m_Flares) f->Stop();
}

// ---- Frame -------------------------------------------------------------------------------

void part_Manager::Update() {
  // Seed the source, discard two draws, and keep the third as next frame's seed, so each frame's
  // random sequence follows from m_Seed alone, and SetSeed can replay it.
  part_SeedRandom(m_Seed);
  part_RandomNext();
  part_RandomNext();
  m_Seed = part_RandomNext();

  // Distances are cached before sorting so the comparator reads stored values; stable_sort keeps
  // sprays with equal distances in their previous order.
  for (part_WaterSpray* spray : m_Sprays) spray->m_ViewDistance = spray->System().ViewDistance();
  std::stable_sort(m_Sprays.begin(), m_Sprays.end(),
                   [](const part_WaterSpray* a, const part_WaterSpray* b) { return a->m_ViewDistance < b->m_ViewDistance; });
  // The count rises only after a spray's update and only if it then emits. A near spray that is
  // not emitting takes no place, so a farther one can be among the three. Once three emit, each
  // later spray is switched off before its update.
  int emitting = 0;
  for (part_WaterSpray* spray : m_Sprays) {
    if (emitting >= 3) spray->SetActive(0);
    spray->Update();
    if (spray->System().IsEmitting()) ++emitting;
  }
}

void part_Manager::SelectTexture(gfx_Texture* texture) {
  // Counted even when the texture is null, so TextureSelections reflects the kinds drawn, not the
  // texture loads.
  ++m_TextureSelections;
  if (texture != nullptr) gfx_RenderQueue::SetTexture(texture);
}

template <class T>
void part_Manager::DrawList(const std::vector<T*>& list, gfx_Texture* texture) {
  bool selected = false;
  for (const T* e : list) {
    // Dead systems are skipped, so a kind whose systems are all dead never selects its texture.
    if (e->System().AliveCount() == 0) continue;
    if (!selected) SelectTexture(texture);
    selected = true;
    e->System().Draw();
  }
}

void part_Manager::Draw() {
  m_TextureSelections = 0;
  // The alpha-blended state comes first, for bubbles, smoke, clouds, gravel, oil, lens and spray.
  gfx_RenderQueue::SetMicroProgram(4, 1);
  gfx_RenderQueue::Call(m_pAlphaState);
  DrawList(m_Bubbles, m_pTextures[kBubbles]);
  DrawList(m_Smoke, m_pTextures[kSmoke]);
  DrawList(m_Grass, m_pTextures[kGrass]);
  DrawList(m_Dust, m_pTextures[kDust]);
  DrawList(m_Gravel, m_pTextures[kGravel]);
  // The oil texture is selected whenever either smoke is out, even if it has no live particles
  // yet.
  if (m_TakenOil[0] != nullptr || m_TakenOil[1] != nullptr) {
    SelectTexture(m_pTextures[kOil]);
    for (const part_OilSmoke* smoke : m_TakenOil)
      if (smoke != nullptr) smoke->System().Draw();
  }
  if (!m_LightFlares.empty()) {
    SelectTexture(m_pTextures[kLens]);
    for (const part_LightFlare* flare : m_LightFlares) flare->DrawLens();
    // The micro program is set again after the lens quads, before the sprays.
    gfx_RenderQueue::SetMicroProgram(4, 1);
  }
  DrawList(m_Sprays, m_pTextures[kSpray]);
  gfx_RenderQueue::SetMicroProgram(4, 1);
  // The additive state covers flames, sparks, the flash flares and the tail-light glows.
  gfx_RenderQueue::Call(m_pAdditiveState);
  DrawList(m_Flames, m_pTextures[kFlame]);
  DrawList(m_Sparks, m_pTextures[kSparks]);
  if (!m_Flares.empty()) {
    SelectTexture(m_pTextures[kFlash]);
    for (const part_Flare* flare : m_Flares) flare->Draw();
  }
  if (!m_LightFlares.empty()) {
    SelectTexture(m_pTextures[kGlow]);
    for (const part_LightFlare* flare : m_LightFlares) flare->DrawGlow();
  }
  gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(2));
}
