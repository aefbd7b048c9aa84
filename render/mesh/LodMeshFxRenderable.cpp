/*
 * Draws the chrome pass. Each visible LOD instance at level 0 that is neither a private copy nor
 * clipped away is lit from the scene, gets an environment texture matrix and a sun-facing specular
 * matrix, and has every level-0 part's first list CALLed once under each. LoadTextures and
 * ReleaseTextures publish the two textures in globals that CMesh::DrawEffect also reads.
 * s_LightMatrix and s_Colour are refilled for every instance.
 */
#include "render/mesh/LodMeshFxRenderable.h"

#include "core/maths/math_Float.h"
#include "render/mesh/LodMeshInstance.h"
#include "render/mesh/LodMeshListRenderable.h"
#include "render/mesh/LodMeshModel.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/scene/scn_Scene.h"
#include "render/texture/gfx_TextureCache.h"

gfx_Texture* g_EnvMapTexture = nullptr;
gfx_Texture* g_SpecularTexture = nullptr;
s32 g_LodMeshFxEnabled = 1;

namespace {

constexpr const char* kEnvMapName = "cars\\textures\\envmap128.tga";
constexpr const char* kSpecularName = "cars\\textures\\specular128.tga";

// The scene's lighting of the instance being drawn.
Matrix44 s_LightMatrix;
Vec4 s_Colour;

}  // namespace

LodMeshFxRenderable::LodMeshFxRenderable() : scn_Renderable(LAYER_LODMESHFX) {}

LodMeshFxRenderable::~LodMeshFxRenderable() = default;

// Resets the globals to their start values without giving the textures back to the cache.
void LodMeshFxRenderable::ForgetMachine() {
  g_EnvMapTexture = nullptr;
  g_SpecularTexture = nullptr;
  g_LodMeshFxEnabled = 1;
  s_LightMatrix = Matrix44::kZero;
  s_Colour = Vec4{0, 0, 0, 0};
}

void LodMeshFxRenderable::LoadTextures() {
  m_pEnvMap = gfx_TextureCache::Get()->Load(kEnvMapName, -1);
  m_pSpecular = gfx_TextureCache::Get()->Load(kSpecularName, -1);
  g_EnvMapTexture = m_pEnvMap;
  g_SpecularTexture = m_pSpecular;
}

// Only non-null textures are released, and both are cleared afterwards, so a second call releases
// nothing.
void LodMeshFxRenderable::ReleaseTextures() {
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  if (m_pEnvMap) cache->Release(m_pEnvMap);
  if (m_pSpecular) cache->Release(m_pSpecular);
  m_pEnvMap = m_pSpecular = nullptr;
  g_EnvMapTexture = g_SpecularTexture = nullptr;
}

void LodMeshFxRenderable::TextureMatrix(Matrix44& out, const Matrix44& placement, float scroll) {
  for (int r = 0; r < 4; ++r) {
    const float x = placement.m[r][0], y = placement.m[r][1], z = placement.m[r][2];
    out.m[r][0] = -z;
    out.m[r][1] = y;
    out.m[r][2] = x;
    out.m[r][3] = r < 3 ? 0.0f : placement.m[r][3];
  }
  // The remainder keeps the sign of the scroll.
  out.m[3][0] = static_cast<float>(Float_ToInt(scroll * 100.0f) % 2000) * 0.001f;
  out.m[3][1] = 0.0f;
  out.m[3][2] = 0.0f;
}

// For d from 11 to 13 the shade is scaled by (14 - d)/4 with a shift: shade 200 at d 12 gives 400
// >> 2 = 100. From 15 on the product is negative, and Draw skips it like 0.
s32 LodMeshFxRenderable::Strength(s32 shade, float distance) {
  const s32 d = Float_ToInt(distance);
  return d >= 11 ? (shade * (14 - d)) >> 2 : shade;
}

void LodMeshFxRenderable::Draw() {
  if (!g_LodMeshFxEnabled) return;
  scn_Scene* scene = scn_Scene::Get();
  for (LodMeshInstance* instance : LodMeshListRenderable::GetVisibleList()) {
    if (instance->m_Level != 0 || instance->m_PrivateCopy || instance->m_Clip == 2) continue;
    const s32 strength = Strength(instance->m_Shade, instance->m_Distance);
    if (strength <= 0) continue;
    const Vec4 position = Matrix44::GetRow(instance->m_Matrix, 3);
    // Fills s_LightMatrix and s_Colour for this position; the last argument is 1.0 only when
    // m_Light is 128 or more.
    scene->ComputeLighting(position, s_LightMatrix, s_Colour, 0, instance->m_Light >= 128 ? 1.0f : 0.0f);

    Matrix44 texture;
    TextureMatrix(texture, instance->m_Matrix, instance->m_ReflectionScroll);
    // Turned to the sun: forward = (-sun.x, sun.y, -sun.z) from the light matrix.
    const Vec4 forward{-s_LightMatrix.m[0][0], -s_LightMatrix.m[1][0], -s_LightMatrix.m[2][0], 1.0f};
    Matrix44 facing, specular;
    Matrix44::FromForwardUp(facing, forward, Vec4{0.0f, 1.0f, 0.0f, 1.0f});
    Matrix44::SetTranspose(specular, facing);
    specular.m[3][0] = s_Colour.x;
    specular.m[3][1] = s_Colour.y;
    specular.m[3][2] = s_Colour.z;
    specular.m[3][3] = s_LightMatrix.m[3][0] * 256.0f;

    const float light = static_cast<float>(instance->m_Light);
    // Both blend factors scale with m_Light times strength: light 128 and strength 100 give e =
    // 12800 x 0.00078125 = 10 and s = 12800 / 256 = 50.
    const u32 e = static_cast<u32>(Float_ToInt(light * static_cast<float>(strength) * 0.00078125f));
    const u32 s = static_cast<u32>(Float_ToInt(light * static_cast<float>(strength) / 256.0f));
    const LodMeshLevel& level = instance->m_pModel->GetLevel(0);

    // With clip 1, each part's box is tested once and the result is kept for the specular loop.
    // Parts with 2 are skipped, and parts with 1 use program variant 1.
    if (instance->m_Clip == 1) {
      // mend: the box-test results were kept for at most 8 parts, so a finest level of
      // more parts wrote past them when the instance crossed the view's edges; they are
      // kept for every part of the level.
      m_PartClip.resize(static_cast<std::size_t>(level.partCount));
      gfx_RenderQueue::SetTransformFixedBlend(instance->m_Matrix, texture, 3, 1, e);
      gfx_RenderQueue::SetTexture(m_pEnvMap);
      for (s32 p = 0; p < level.partCount; ++p) {
        const tm_ModelRecord& part = level.parts[p];
        const s32 c = gfx_RenderQueue::ClipBox(part.bounds, instance->m_Matrix);
        m_PartClip[static_cast<std::size_t>(p)] = c;
        if (c != 2) gfx_RenderQueue::CallProgramPacket(part.dmaLists[0], c == 1 ? 1 : 0);
      }
      gfx_RenderQueue::SetTransformFixedBlend(instance->m_Matrix, specular, 2, 1, s);
      gfx_RenderQueue::SetTexture(m_pSpecular);
      for (s32 p = 0; p < level.partCount; ++p) {
        const s32 c = m_PartClip[static_cast<std::size_t>(p)];
        if (c != 2) gfx_RenderQueue::CallProgramPacket(level.parts[p].dmaLists[0], c == 1 ? 1 : 0);
      }
    } else {
      // Clip 0 uses variant 0 and CALLs every part with no per-part box test.
      gfx_RenderQueue::SetTransformFixedBlend(instance->m_Matrix, texture, 3, 0, e);
      gfx_RenderQueue::SetTexture(m_pEnvMap);
      for (s32 p = 0; p < level.partCount; ++p) gfx_RenderQueue::Call(level.parts[p].dmaLists[0]);
      gfx_RenderQueue::SetTransformFixedBlend(instance->m_Matrix, specular, 2, 0, s);
      gfx_RenderQueue::SetTexture(m_pSpecular);
      for (s32 p = 0; p < level.partCount; ++p) gfx_RenderQueue::Call(level.parts[p].dmaLists[0]);
    }
  }
  // Issued once after the loop whenever the pass is enabled, even when no instance drew.
  gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(2));
}
