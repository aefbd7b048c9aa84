/*
 * Holds the one layer-8 renderable and the frame's visible list as file-level pointers, both made
 * on first use. Add and Remove keep the instances in registration order, loading the chrome pass's
 * textures with the first and releasing them and both lists' storage with the last. Draw, once per
 * view, writes each instance's distance, level and clip, collects those not clipped away, sorts
 * them and then raises levels where the budgets run out.
 */
#include "render/mesh/LodMeshListRenderable.h"

#include <algorithm>

#include "core/maths/math_Float.h"
#include "core/system/TrackIndex.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/mesh/LodMeshInstance.h"
#include "render/mesh/LodMeshModel.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"

namespace {

LodMeshListRenderable* s_pList = nullptr;
// The visible list of the last Draw.
std::vector<LodMeshInstance*>* s_pVisible = nullptr;

std::vector<LodMeshInstance*>& Visible() {
  if (!s_pVisible) s_pVisible = new std::vector<LodMeshInstance*>;
  return *s_pVisible;
}

constexpr s32 kTrackWithFewerFineLevels = 11;

}  // namespace

LodMeshListRenderable::LodMeshListRenderable() : scn_Renderable(LAYER_LODMESHES) {}

LodMeshListRenderable::~LodMeshListRenderable() {
  if (s_pList == this) s_pList = nullptr;
  delete s_pVisible;
  s_pVisible = nullptr;
}

LodMeshListRenderable* LodMeshListRenderable::Get() {
  if (!s_pList) s_pList = new LodMeshListRenderable;
  return s_pList;
}

void LodMeshListRenderable::Destroy() { delete s_pList; }

void LodMeshListRenderable::ForgetMachine() {
  s_pList = nullptr;
  s_pVisible = nullptr;
}

const std::vector<LodMeshInstance*>& LodMeshListRenderable::GetVisibleList() { return Visible(); }

void LodMeshListRenderable::Add(LodMeshInstance* instance) {
  if (m_Instances.empty()) m_Fx.LoadTextures();
  m_Instances.push_back(instance);
}

void LodMeshListRenderable::Remove(LodMeshInstance* instance) {
  const auto it = std::find(m_Instances.begin(), m_Instances.end(), instance);
  if (it == m_Instances.end()) return;
  m_Instances.erase(it);
  if (!m_Instances.empty()) return;
  // Swapping with an empty vector gives the storage back, which clear would keep.
  std::vector<LodMeshInstance*>().swap(m_Instances);
  std::vector<LodMeshInstance*>().swap(Visible());
  m_Fx.ReleaseTextures();
}

void LodMeshListRenderable::Draw() {
  const gfx_View* view = gfx_RenderQueue::GetCurrentView();
  if (!view) return;
  // k example: g_DetailFactor 0.5 gives factor 0.71 and k 1.29; any factor of 1/1.42 or more gives
  // k 1.
  const float factor = g_DetailFactor * 1.42f;
  const float k = 2.0f - (factor < 1.0f ? factor : 1.0f);
  const Vec4 eye = Matrix44::GetRow(view->GetMatrix(), 3);
  const float scale = view->GetScale();

  std::vector<LodMeshInstance*>& visible = Visible();
  // Sized to every instance so the indexed writes below stay in bounds; trimmed to count
  // afterwards.
  visible.resize(m_Instances.size());
  std::size_t count = 0;
  for (LodMeshInstance* instance : m_Instances) {
    if (!instance->m_Visible) {
      instance->m_Clip = 2;
      continue;
    }
    const Vec4 p = Matrix44::GetRow(instance->m_Matrix, 3);
    const float dx = eye.x - p.x, dy = eye.y - p.y, dz = eye.z - p.z;
    instance->m_Distance = Math_Sqrt((dx * dx + dy * dy) + dz * dz) * scale * instance->m_LodScale * k;
    if (instance->m_Distance > 200.0f) {
      instance->m_Clip = 2;
      continue;
    }
    const float d = instance->m_Distance;
    // Example: 20 units away with view scale, LOD scale and k all 1 gives a measure of 20, so
    // level 1.
    instance->m_Level = d > 70.0f ? 3 : d > 35.0f ? 2 : d > 14.0f ? 1 : 0;
    instance->m_Clip =
        gfx_RenderQueue::ClipBox(instance->m_pModel->GetLevel(instance->m_Level).bounds, instance->m_Matrix);
    if (instance->m_Clip != 2) visible[count++] = instance;
  }
  visible.resize(count);

  // Level, then distance. The sort is stable: instances with equal keys keep their
  // registration order, so the same scene always gives the same list.
  std::stable_sort(visible.begin(), visible.end(), [](const LodMeshInstance* a, const LodMeshInstance* b) {
    if (a->m_Level != b->m_Level) return a->m_Level < b->m_Level;
    return a->m_Distance < b->m_Distance;
  });

  s32 budget[4] = {kBudgets[0], kBudgets[1], kBudgets[2], kBudgets[3]};
  if (g_TrackIndex == kTrackWithFewerFineLevels) {
    budget[1] = 12;
    budget[2] = 20;
  }
  // cur is the finest level still open and n how many instances took it; the list comes in
  // ascending level, so an instance finer than cur is raised to cur. Example: nine at level 0 with
  // budget 8: the eighth fills level 0, cur becomes 1 and the ninth is drawn at level 1.
  int cur = 0, n = 0;
  for (LodMeshInstance* instance : visible) {
    if (instance->m_Level <= cur) {
      instance->m_Level = cur;
      ++n;
    }
    if (cur < 3 && (instance->m_Level > cur || n == budget[cur])) {
      ++cur;
      n = 0;
      while (cur < 3 && (cur < instance->m_Level || budget[cur] == 0)) ++cur;
    }
  }
}
