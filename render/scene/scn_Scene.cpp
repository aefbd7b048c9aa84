/*
 * Keeps two pointer lists per render layer, one to draw and one to update, which the renderable
 * and scene-object bases fill and empty. Every pass walks the lists through Walk, which counts
 * nested walks, so a removal during a visit leaves a null hole that the outermost walk's end
 * compacts. The constructor builds the blend packet and records where its alpha block lies, and
 * UpdateAsync rewrites that block with the stepped level. ComputeLighting combines the light grid,
 * the light source and a level.
 */
#include "render/scene/scn_Scene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/maths/Matrix44.h"
#include "core/maths/Vector.h"
#include "core/console/con_Console.h"
#include "core/files/fs_FileSystem.h"
#include "core/files/io_LineReader.h"
#include "core/memory/mem_Heap.h"
#include "core/system/sys_FrameTimer.h"
#include "platform/ee/eekernel.h"
#include "platform/mem/ConsoleMemory.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/device/gfx_VifSyncThread.h"
#include "render/landscape/LandscapeRenderable.h"
#include "render/scene/scn_DeferredRelease.h"

// Layers 1 (Sky), 2 (Podium), 12 (Wheels), 13 (Marshal), 16 (SkidTrails), 18 (Shadows),
// 22 (Particles), 24 (Translucent) and 27 (OverlayFore).
const s32 g_SyncLayers[kRenderLayerCount] = {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0,
                                             0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0};
// Layers 15 (PitCrew), 17 (CockPit), 26 (Overlay3D) and 29 (Debug).
const s32 g_AsyncLayers[kRenderLayerCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                              1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1};

namespace {

// Indexed by layer number, so the order must match scn_Layer; scn_LayerName guards the index.
const char* const kLayerNames[kRenderLayerCount] = {
    "Backdrop",   "Sky",       "Podium",    "Landscape", "Scenery",     "RacingLine",
    "HeatWave",   "Sun",       "LodMeshes", "Actors",    "LodMesh",     "LodMeshFX",
    "Wheels",     "Marshal",   "Crowd",     "PitCrew",   "SkidTrails",  "CockPit",
    "Shadows",    "Fog",       "Rain",      "SunGlow",   "Particles",   "SkoTimer",
    "Translucent", "OverlayBack", "Overlay3D", "OverlayFore", "OverLayFader", "Debug"};

constexpr const char* kZone = "scn";
// The minimum time between blend steps, so a full fall from 24 to 0 takes 24 steps, at least three
// seconds.
constexpr float kBlendStepSeconds = 0.125f;

// Created by the first Get, which a renderable's or object's constructor may trigger; Destroy
// deletes it, and ForgetMachine only drops the pointer.
scn_Scene* s_pScene = nullptr;
scn_LightSource* s_pLightSource = nullptr;

// The light of a scene without a source: the light direction and wetness a fresh
// weather starts with.
const float kDefaultSunDirection[4] = {0.0f, 0.0f, -1.0f, 1.0f};

}  // namespace

const char* scn_LayerName(int layer) { return scn_ValidLayer(layer) ? kLayerNames[layer] : "?"; }

void scn_Scene::ReportBadLayer(const char* caller, int layer) {
  std::printf("%s: render layer %d is not 0-%d, refused\n", caller, layer, kRenderLayerCount - 1);
}

scn_Scene* scn_Scene::Get() {
  if (!s_pScene) s_pScene = new scn_Scene;
  return s_pScene;
}

void scn_Scene::Destroy() {
  delete s_pScene;
  s_pScene = nullptr;
}

void scn_Scene::ForgetMachine() {
  s_pScene = nullptr;
  s_pLightSource = nullptr;
}

void scn_Scene::SetLightSource(scn_LightSource* source) { s_pLightSource = source; }

scn_LightSource* scn_Scene::GetLightSource() { return s_pLightSource; }

scn_Scene::scn_Scene() {
  for (auto& tint : m_Tints) tint[0] = tint[1] = tint[2] = 0.0f;

  con_Console* console = con_Console::Get();
  // Each variable is bound to a member's address, so the scene must outlive the zone; the
  // destructor removes the zone.
  console->AddBool(kZone, "wire_frame", &m_WireFrame, 0, nullptr);
  console->AddBool(kZone, "color_key", &m_ColorKey, 0, nullptr);
  console->AddBool(kZone, "bilinear", &m_Bilinear, 1, nullptr);
  console->AddBool(kZone, "cull", &m_Cull, 1, nullptr);
  console->AddBool(kZone, "lighting", &m_Lighting, 1, nullptr);
  console->AddFloat(kZone, "radius", &m_Radius, nullptr, 500.0f);
  console->AddBool(kZone, "render", &m_Render, 1, nullptr);
  console->AddBool(kZone, "draw", &m_Draw, 1, nullptr);
  console->AddFloat(kZone, "mipLOD", &m_MipLod, nullptr, 0.0f);
  console->AddFloat(kZone, "near_lod", &m_NearLod, nullptr, 1200.0f);
  console->AddFloat(kZone, "far_lod", &m_FarLod, nullptr, 5000.0f);

  for (auto& tint : m_Tints) tint[0] = tint[1] = tint[2] = 0.5f;

  // The blend packet: CLAMP_1 repeat/repeat, the alpha block (Cs - Cd) x FIX / 128 + Cd
  // with FIX 16, and TEST_1: alpha test NEVER with frame-buffer-only fail, depth GREATER.
  gfx_PacketBuilder* builder = gfx_PacketBuilder::Get();
  builder->Begin(1, 0);
  builder->BeginTag();
  builder->BeginGsRegs(0);
  builder->SetClamp(0, 0);
  // Read before SetAlpha, so the offset is where the alpha register write begins.
  const int alphaOffset = builder->GetSize();
  builder->SetAlpha(0, 1, 2, 1, 16);
  builder->SetTest(1, 0, 0, 1, 0, 0, 1, 3);
  builder->EndGsRegs();
  builder->EndTag();
  builder->End();
  m_pBlendPacket = static_cast<u8*>(builder->DetachSync());
  m_BlendDirection = 0;
  // Goes through the uncached alias, so UpdateAsync's rewrites of the alpha block skip the data
  // cache.
  m_BlendWriteAddress = (host::EeAddress(m_pBlendPacket) | host::kUncachedAlias) + alphaOffset;
  m_BlendLevel = 24;
  m_BlendCeiling = 24;
  m_LastBlendStep = sys_FrameTimer::GetTime();

  m_Mirror = 1;
  m_pLightGrid = static_cast<u8*>(Mem_Alloc(kLightGridBytes));
  // A zero grid gives level × 0.5 in ComputeLighting until SetLightGrid copies a real grid.
  std::memset(m_pLightGrid, 0, kLightGridBytes);

  m_DrawLists[LAYER_ACTORS].items.reserve(32);
  m_DrawLists[LAYER_LODMESH].items.reserve(64);
  m_DrawLists[LAYER_MARSHAL].items.reserve(16);
  m_UpdateLists[LAYER_MARSHAL].items.reserve(16);
  m_UpdateLists[LAYER_SKIDTRAILS].items.reserve(128);
  m_UpdateLists[LAYER_PARTICLES].items.reserve(1024);
  m_UpdateLists[LAYER_OVERLAYBACK].items.reserve(16);
  m_UpdateLists[LAYER_OVERLAYFORE].items.reserve(16);
}

scn_Scene::~scn_Scene() {
  FreeLandscape();
  // A chain in flight may still CALL the packet, so it goes to the deferred list instead of being
  // freed now.
  Scene_FreeAfterFrame(m_pBlendPacket);
  Mem_Free(m_pLightGrid);
  con_Console::Get()->RemoveZone(kZone);
}

template <typename T>
void scn_Scene::Append(List<T>& list, T* item) {
  // An append during a walk lands past the count that the walk captured, so the new entry is first
  // visited by the next walk.
  list.items.push_back(item);
}

template <typename T>
void scn_Scene::Erase(List<T>& list, T* item) {
  auto it = std::find(list.items.begin(), list.items.end(), item);
  if (it == list.items.end()) return;
  // During any walk, erasing would shift later entries and make the walk skip one; a null hole
  // keeps every index, and Walk skips nulls.
  if (m_Walking > 0) {
    *it = nullptr;
    list.holes = true;
  } else {
    list.items.erase(it);
  }
}

template <typename T, typename F>
void scn_Scene::Walk(List<T>& list, F&& visit) {
  ++m_Walking;
  // Only the entries present when the walk starts; the list may grow meanwhile.
  const std::size_t count = list.items.size();
  for (std::size_t i = 0; i < count; ++i) {
    T* item = list.items[i];
    if (item) visit(item);
  }
  EndWalk();
}

void scn_Scene::EndWalk() {
  // Only the outermost walk compacts, because an enclosing walk still indexes by position; all 60
  // lists are compacted, since a visit may remove entries from any layer.
  if (--m_Walking > 0) return;
  auto compact = [](auto& list) {
    if (!list.holes) return;
    list.items.erase(std::remove(list.items.begin(), list.items.end(), nullptr), list.items.end());
    list.holes = false;
  };
  for (auto& list : m_DrawLists) compact(list);
  for (auto& list : m_UpdateLists) compact(list);
}

void scn_Scene::AddRenderable(scn_Renderable* renderable) {
  const int layer = renderable->GetLayer();
  // Layer numbers come only from the layer constants; one outside them must not reach
  // past the 30 lists.
  if (!scn_ValidLayer(layer)) return ReportBadLayer("scn_Scene::AddRenderable", layer);
  Append(m_DrawLists[layer], renderable);
}

void scn_Scene::AddObject(scn_SceneObject* object) {
  const int layer = object->GetLayer();
  if (!scn_ValidLayer(layer)) return ReportBadLayer("scn_Scene::AddObject", layer);
  Append(m_UpdateLists[layer], object);
}

void scn_Scene::RemoveRenderable(scn_Renderable* renderable) {
  const int layer = renderable->GetLayer();
  if (scn_ValidLayer(layer)) Erase(m_DrawLists[layer], renderable);
}

void scn_Scene::RemoveObject(scn_SceneObject* object) {
  const int layer = object->GetLayer();
  if (scn_ValidLayer(layer)) Erase(m_UpdateLists[layer], object);
}

// Copies the live entries, so callers never see a hole or hold a reference into a list.
template <typename T>
static std::vector<T*> Entries(const std::vector<T*>& items) {
  std::vector<T*> out;
  for (T* item : items)
    if (item) out.push_back(item);
  return out;
}

std::vector<scn_Renderable*> scn_Scene::DrawList(int layer) const {
  return scn_ValidLayer(layer) ? Entries(m_DrawLists[layer].items) : std::vector<scn_Renderable*>{};
}

std::vector<scn_SceneObject*> scn_Scene::UpdateList(int layer) const {
  return scn_ValidLayer(layer) ? Entries(m_UpdateLists[layer].items) : std::vector<scn_SceneObject*>{};
}

void scn_Scene::Draw(gfx_View* view) { DrawLayers(view, 0, kRenderLayerCount - 1); }

void scn_Scene::DrawLayers(gfx_View* view, int first, int last) {
  if (m_Render == 0) return;
  // The clamp keeps only the overlap: first -3 and last 40 draw layers 0-29, and first greater
  // than last draws nothing.
  first = std::max(first, 0);
  last = std::min(last, kRenderLayerCount - 1);
  for (int layer = first; layer <= last; ++layer) {
    List<scn_Renderable>& list = m_DrawLists[layer];
    if (list.items.empty()) continue;
    if (g_SyncLayers[layer]) gfx_RenderQueue::Mark(kMarkLayerBegin + layer);
    Walk(list, [](scn_Renderable* r) { r->Draw(); });
    if (g_SyncLayers[layer]) gfx_RenderQueue::Mark(kMarkLayerEnd + layer);
  }
}

void scn_Scene::DrawMirror() {
  // Unlike DrawLayers, this pass ignores the "render" switch and always covers all 30 layers.
  if (m_Mirror == 0) return;
  for (int layer = 0; layer < kRenderLayerCount; ++layer) {
    List<scn_Renderable>& list = m_DrawLists[layer];
    if (list.items.empty()) continue;
    if (g_SyncLayers[layer]) gfx_RenderQueue::Mark(kMarkLayerBegin + layer);
    Walk(list, [](scn_Renderable* r) { r->DrawMirror(); });
    if (g_SyncLayers[layer]) gfx_RenderQueue::Mark(kMarkLayerEnd + layer);
  }
}

int scn_Scene::ToggleMirror() {
  // Any value other than 1 becomes 1: 0 gives 1, 1 gives 0, and 2 gives 1.
  m_Mirror = m_Mirror != 1 ? 1 : 0;
  return m_Mirror;
}

void scn_Scene::UpdateSync(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, kRenderLayerCount - 1);
  for (int layer = first; layer <= last; ++layer) {
    List<scn_SceneObject>& list = m_UpdateLists[layer];
    if (!g_SyncLayers[layer] || list.items.empty()) continue;
    // A negative number means the layer has no semaphore, and its objects are updated without
    // waiting.
    const int sema = gfx_VifSyncThread::LayerSemaphore(layer);
    if (sema >= 0) WaitSema(sema);
    Walk(list, [](scn_SceneObject* o) { o->Update(); });
    // Writes the data cache back after the updates and before the signal, so the packets the
    // objects rewrote are in memory once the semaphore is released.
    FlushCache(0);
    if (sema >= 0) SignalSema(sema);
  }
}

void scn_Scene::UpdateAsync(int first, int last) {
  const float now = sys_FrameTimer::GetTime();
  // At most one step per call, and only after 0.125 s. Falling goes 24, 23 … 1; below 2 the level
  // becomes 0 and the direction idle. Rising counts up to the ceiling, then holds there and idles.
  if (now - m_LastBlendStep > kBlendStepSeconds) {
    if (m_BlendDirection < 0) {
      if (static_cast<u32>(m_BlendLevel) < 2) {
        m_BlendDirection = 0;
        m_BlendLevel = 0;
      } else {
        --m_BlendLevel;
      }
    } else if (m_BlendDirection > 0) {
      if (m_BlendLevel < m_BlendCeiling) {
        ++m_BlendLevel;
      } else {
        m_BlendLevel = m_BlendCeiling;
        m_BlendDirection = 0;
      }
    }
    m_LastBlendStep = now;
  }
  // An idle, nonzero level follows the ceiling at once: if the ceiling changes from 24 to 16 while
  // idle, the level is 16 on this call. Idle at 0 stays 0.
  if (m_BlendDirection == 0 && m_BlendLevel != 0) m_BlendLevel = m_BlendCeiling;
  PacketBuilder_WriteAlpha(static_cast<u8*>(host::EePointer(m_BlendWriteAddress, 64)), 0, 1, 2, 1, m_BlendLevel);

  first = std::max(first, 0);
  last = std::min(last, kRenderLayerCount - 1);
  for (int layer = first; layer <= last; ++layer) {
    if (!g_AsyncLayers[layer]) continue;
    Walk(m_UpdateLists[layer], [](scn_SceneObject* o) { o->Update(); });
  }
}

int scn_Scene::LoadLandscape(const char* path, char* refused, int size) {
  // The current landscape is freed first, so a refused load leaves no landscape rather than the
  // previous one.
  FreeLandscape();
  // mend: loading could not fail, so a track whose landscape files were missing or
  // damaged went on with a landscape that was never read; such a landscape is now
  // refused and the caller told.
  m_pLandscape = LandscapeRenderable::Load(path, refused, size);
  return m_pLandscape ? 1 : 0;
}

void scn_Scene::FreeLandscape() {
  delete m_pLandscape;
  m_pLandscape = nullptr;
}

void scn_Scene::SetLightGrid(const u8* bytes) {
  if (!m_pLightGrid) m_pLightGrid = static_cast<u8*>(Mem_Alloc(kLightGridBytes));
  std::memcpy(m_pLightGrid, bytes, kLightGridBytes);
}

void scn_Scene::LoadTintFile(const char* dustFile) {
  if (!dustFile) return;
  char path[256];
  std::snprintf(path, sizeof path, "particle\\%s", dustFile);
  io_Stream* stream = fs_FileSystem::Get().Open(path);
  // A file that does not open leaves reader null, so every tint becomes white.
  io_LineReader* reader = stream ? new io_LineReader(stream) : nullptr;
  for (int i = 0; i < kTintCount; ++i) {
    if (reader && reader->HasMore()) {
      float rgb[3] = {m_Tints[i][0], m_Tints[i][1], m_Tints[i][2]};
      std::sscanf(reader->ReadLine(), "%f %f %f", &rgb[0], &rgb[1], &rgb[2]);
      // Scales 0-255 to 0-1, so 255 becomes 1.0 and 128 about 0.502.
      for (int c = 0; c < 3; ++c) m_Tints[i][c] = rgb[c] * 0.003921569f;
    } else {
      m_Tints[i][0] = m_Tints[i][1] = m_Tints[i][2] = 1.0f;
    }
  }
  delete reader;
}

const float* scn_Scene::GetTint(int index) const {
  return index >= 0 && index < kTintCount ? m_Tints[index] : nullptr;
}

void scn_Scene::ComputeLighting(const Vec4& position, Matrix44& lightMatrix, Vec4& colour, int useGrid,
                                float level) {
  if (useGrid && m_pLightGrid) {
    // Truncates to int and keeps the low 8 bits, so the grid repeats every 256 units: x 300 gives
    // column 44, and x -1 gives column 255.
    const int row = static_cast<int>(position.z) & 255;
    const int column = static_cast<int>(position.x) & 255;
    const float g = m_pLightGrid[row * 256 + column];
    // Grid byte 0 gives level × 0.5, and byte 255 gives about level × 1.496 (255/256 + 0.5).
    level = level * g / 256.0f + level * 0.5f;
  }
  const float* s = s_pLightSource ? s_pLightSource->GetSunDirection() : kDefaultSunDirection;
  const float w = s_pLightSource ? s_pLightSource->GetWetness() : 0.0f;
  lightMatrix.m[0][0] = s[0];
  lightMatrix.m[1][0] = -s[1];
  lightMatrix.m[2][0] = s[2];
  // Ambient 0.22 and dry diffuse 0.78 add up to the level, so a dry track at level 1 gets 1.0 in
  // all; full wetness drops diffuse to 0.38.
  const float ambient = 0.22f * level;
  lightMatrix.m[3][0] = ambient;
  lightMatrix.m[3][1] = ambient;
  lightMatrix.m[3][2] = ambient;
  const float diffuse = (0.78f - 0.4f * w) * level;
  colour.x = diffuse;
  colour.y = diffuse;
  colour.z = diffuse;
}
