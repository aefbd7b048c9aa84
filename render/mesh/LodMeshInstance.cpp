#include "render/mesh/LodMeshInstance.h"

#include "core/maths/math_Float.h"
#include "core/system/FatalErrorScreen.h"
#include "render/mesh/LodMeshCache.h"
#include "render/mesh/LodMeshListRenderable.h"
#include "render/mesh/LodMeshModel.h"
#include "render/scene/scn_Scene.h"

namespace {
LodMeshSurface* s_pSurface = nullptr;
}

LodMeshInstance::LodMeshInstance(const char* name, int privateCopy)
    : m_Matrix(Matrix44::kIdentity), m_PrivateCopy(privateCopy) {
  if (privateCopy) {
    // mend: a private copy whose file was missing left the instance without a model,
    // which the first draw then used; like the shared path it is now fatal.
    m_pModel = LodMeshCache::LoadModel(name);
    m_pModel->EnableBlend();
  } else {
    m_pModel = LodMeshCache::Get()->Acquire(name);
    // The cache refuses a name it cannot hold; that is as fatal as a missing file.
    if (!m_pModel) FatalErrorScreen("Error: couldn't load %s\n", name);
  }
  m_pModel->Instances().push_back(this);
  LodMeshListRenderable::Get()->Add(this);
}

LodMeshInstance::~LodMeshInstance() {
  LodMeshListRenderable::Get()->Remove(this);
  std::vector<LodMeshInstance*>& users = m_pModel->Instances();
  for (auto it = users.begin(); it != users.end(); ++it) {
    if (*it == this) {
      users.erase(it);
      break;
    }
  }
  if (m_PrivateCopy) delete m_pModel;
  else LodMeshCache::Get()->Release(m_pModel);
}

void LodMeshInstance::SetMatrix(const Matrix44& matrix, float scroll) {
  m_Matrix = matrix;
  m_ReflectionScroll = scroll;
}

void LodMeshInstance::SetTransform(const Matrix44& matrix, const Vec4& offset, float scroll) {
  Matrix44::TranslateLocal(m_Matrix, matrix, offset);
  m_ReflectionScroll = scroll;
}

void LodMeshInstance::SetShade(float x) { m_Shade = 96 - Float_ToInt(x * 64.0f); }

void LodMeshInstance::UpdateLighting() {
  if (!s_pSurface) return;
  const Vec4 position = Matrix44::GetRow(m_Matrix, 3);
  m_SurfaceHint = s_pSurface->LocateFrom(position, m_SurfaceHint);
  if (m_SurfaceHint < 0) return;  // a surface without triangles lights nothing
  const int t = s_pSurface->GetShade(m_SurfaceHint);
  // The light grid of the loaded track; without one the grid adds nothing.
  const u8* grid = scn_Scene::Get()->GetLightGrid();
  const int g = grid ? grid[(Float_ToInt(position.z) & 255) * 256 + (Float_ToInt(position.x) & 255)] : 128;
  const s32 target = Float_ToInt(32.0f + 0.4f * static_cast<float>(t) + 0.3f * static_cast<float>(g - 128));
  if (target > m_Light + 16) m_Light += 16;
  else if (target < m_Light - 16) m_Light -= 16;
  else m_Light = target;
}

void LodMeshInstance::SetTrackSurface(LodMeshSurface* surface) { s_pSurface = surface; }
LodMeshSurface* LodMeshInstance::GetTrackSurface() { return s_pSurface; }
