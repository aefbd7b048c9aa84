#include "render/mesh/LodMeshRenderable.h"

#include <algorithm>
#include <cstdint>

#include "render/landscape/LandscapeRenderable.h"
#include "render/mesh/LodMeshGroup.h"
#include "render/mesh/LodMeshInstance.h"
#include "render/mesh/LodMeshModel.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/scene/scn_Scene.h"

namespace {

LodMeshRenderable* s_pRenderable = nullptr;
u32 s_NextSerial = 0;
Matrix44 s_LightDirections;
Matrix44 s_LightColours;

// The sort key of a group: the model of its first instance (0 for an empty group).
std::uintptr_t Key(const LodMeshGroup* group) {
  const std::vector<LodMeshInstance*>& instances = group->Instances();
  return instances.empty() ? 0 : reinterpret_cast<std::uintptr_t>(instances.front()->m_pModel);
}

// The packet the groups are drawn between: alpha test off, depth test GREATER. It is
// the landscape's render-state copy 1 while a landscape is loaded.
const void* GroupStatePacket() {
  if (const LandscapeRenderable* landscape = scn_Scene::Get()->GetLandscape()) return landscape->StatePacket(1);
  // mend: the groups were drawn between two CALLs of the landscape's second
  // render-state packet, read through the scene's landscape, which is missing before a
  // track is loaded (the front end's cars, a viewer); without a landscape the render
  // queue's default state packet, which sets alpha test off and depth test GREATER
  // too, takes its place.
  return gfx_RenderQueue::GetStatePacket(2);
}

}  // namespace

LodMeshRenderable::LodMeshRenderable() : scn_Renderable(LAYER_LODMESH) {}

LodMeshRenderable::~LodMeshRenderable() = default;

LodMeshRenderable* LodMeshRenderable::Get() { return s_pRenderable; }

void LodMeshRenderable::ForgetMachine() {
  s_pRenderable = nullptr;
  s_NextSerial = 0;
  s_LightDirections = Matrix44::kZero;
  s_LightColours = Matrix44::kZero;
}

Matrix44& LodMeshRenderable::LightDirections() { return s_LightDirections; }
Matrix44& LodMeshRenderable::LightColours() { return s_LightColours; }

u32 LodMeshRenderable::NextSerial() { return s_NextSerial++; }

void LodMeshRenderable::Join(LodMeshGroup* group) {
  if (!s_pRenderable) s_pRenderable = new LodMeshRenderable;
  s_pRenderable->m_Groups.push_back(group);
  s_pRenderable->m_Sorted = 0;
}

void LodMeshRenderable::Leave(LodMeshGroup* group) {
  if (!s_pRenderable) return;
  std::vector<LodMeshGroup*>& groups = s_pRenderable->m_Groups;
  const auto it = std::find(groups.begin(), groups.end(), group);
  if (it != groups.end()) groups.erase(it);
  if (groups.empty()) {
    delete s_pRenderable;
    s_pRenderable = nullptr;
  }
}

void LodMeshRenderable::Sort() {
  // By model, then by creation: the order never depends on where groups were made.
  std::sort(m_Groups.begin(), m_Groups.end(), [](const LodMeshGroup* a, const LodMeshGroup* b) {
    const std::uintptr_t ka = Key(a), kb = Key(b);
    if (ka != kb) return ka < kb;
    return a->GetSerial() < b->GetSerial();
  });
  m_Sorted = 1;
}

void LodMeshRenderable::Draw() {
  if (!m_Sorted) Sort();
  const void* state = GroupStatePacket();
  gfx_RenderQueue::Call(state);
  for (LodMeshGroup* group : m_Groups) group->Draw();
  gfx_RenderQueue::Call(state);
}

void LodMeshRenderable::DrawMirror() {
  if (!m_Sorted) Sort();
  gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(2));
  for (LodMeshGroup* group : m_Groups) group->DrawMirror();
}

void LodMeshRenderable::Light(const LodMeshInstance* instance, int useGrid) {
  float level = static_cast<float>(instance->m_Light) * (1.0f / 128.0f);
  if (level > 1.0f) level = 1.0f;
  Vec4 colour{s_LightColours.m[0][0], s_LightColours.m[0][1], s_LightColours.m[0][2], s_LightColours.m[0][3]};
  scn_Scene::Get()->ComputeLighting(Matrix44::GetRow(instance->m_Matrix, 3), s_LightDirections, colour, useGrid,
                                    level);
  s_LightColours.m[0][0] = colour.x;
  s_LightColours.m[0][1] = colour.y;
  s_LightColours.m[0][2] = colour.z;
}

void LodMeshRenderable::DrawLevel(const LodMeshInstance* instance, const LodMeshLevel& level, s32 clip) {
  if (instance->m_PrivateCopy) gfx_RenderQueue::Call(scn_Scene::Get()->GetBlendPacket());
  const auto list = [](const tm_ModelRecord& part) {
    return gfx_PacketList{part.textureCount, part.managed, part.textures, part.dmaLists};
  };
  if (clip == 1) {
    gfx_RenderQueue::SetTransformAndLights(instance->m_Matrix, s_LightDirections, s_LightColours, 1, 1);
    for (s32 p = 0; p < level.partCount; ++p) {
      const tm_ModelRecord& part = level.parts[p];
      const s32 c = gfx_RenderQueue::ClipBox(part.bounds, instance->m_Matrix);
      if (c != 2) gfx_RenderQueue::CallList(list(part), c == 1 ? 1 : 0);
    }
  } else {
    gfx_RenderQueue::SetTransformAndLights(instance->m_Matrix, s_LightDirections, s_LightColours, 1, 0);
    for (s32 p = 0; p < level.partCount; ++p) gfx_RenderQueue::CallList(list(level.parts[p]), 0);
  }
  if (instance->m_PrivateCopy) gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(2));
}
