/*
 * Holds the LOD instances of one group. Construction caches the scene, takes a serial and joins
 * LodMeshRenderable, and destruction leaves it. Draw renders each instance whose clip is not 2 at
 * its own level, and DrawMirror renders nearby visible ones at the coarsest level.
 */
#include "render/mesh/LodMeshGroup.h"

#include <algorithm>

#include "render/mesh/LodMeshInstance.h"
#include "render/mesh/LodMeshModel.h"
#include "render/mesh/LodMeshRenderable.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"

namespace {
// Compared with the squared distance, 75 x 75.
constexpr float kMirrorDistanceSquared = 5625.0f;  // 75 units
}  // namespace

LodMeshGroup::LodMeshGroup() : m_pScene(scn_Scene::Get()), m_Serial(LodMeshRenderable::NextSerial()) { LodMeshRenderable::Join(this); }

LodMeshGroup::~LodMeshGroup() { LodMeshRenderable::Leave(this); }

void LodMeshGroup::Add(LodMeshInstance* instance) { m_Instances.push_back(instance); }

void LodMeshGroup::Remove(LodMeshInstance* instance) {
  const auto it = std::find(m_Instances.begin(), m_Instances.end(), instance);
  // Only the first match is erased, so an instance added twice stays once.
  if (it != m_Instances.end()) m_Instances.erase(it);
}

void LodMeshGroup::Draw() {
  for (LodMeshInstance* instance : m_Instances) {
    if (instance->m_Clip == 2) continue;
    LodMeshModel* model = instance->m_pModel;
    // The model is shared, so its swap state is whatever the last drawn instance set; it is
    // reapplied only when this instance's differs.
    if (instance->m_Swap != model->GetSwapState()) model->ApplySwap(instance->m_Swap);
    LodMeshRenderable::Light(instance, 0);
    LodMeshRenderable::DrawLevel(instance, model->GetLevel(instance->m_Level), instance->m_Clip);
  }
}

void LodMeshGroup::DrawMirror() {
  const gfx_View* view = gfx_RenderQueue::GetCurrentView();
  if (!view) return;
  const Vec4 eye = Matrix44::GetRow(view->GetMatrix(), 3);
  for (LodMeshInstance* instance : m_Instances) {
    if (!instance->m_Visible) continue;
    const Vec4 p = Matrix44::GetRow(instance->m_Matrix, 3);
    const float dx = eye.x - p.x, dy = eye.y - p.y, dz = eye.z - p.z;
    // At dx 60, dz 45 the sum is exactly 5625, which still draws; only larger values are skipped.
    if ((dx * dx + dy * dy) + dz * dz > kMirrorDistanceSquared) continue;
    const LodMeshModel* model = instance->m_pModel;
    // The coarsest level; the swap is left as the last main pass left it.
    const LodMeshLevel& level = model->GetLevel(model->GetLevelCount() - 1);
    // Tested afresh against the coarsest level's box rather than reusing m_Clip.
    const s32 clip = gfx_RenderQueue::ClipBox(level.bounds, instance->m_Matrix);
    if (clip == 2) continue;
    LodMeshRenderable::Light(instance, 1);
    LodMeshRenderable::DrawLevel(instance, level, clip);
  }
}
