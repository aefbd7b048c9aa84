// The two effect passes of a mesh over its secondary groups: an environment-map
// reflection that scrolls with x, and a specular highlight turned toward the sun. They
// use the textures of the LOD meshes' chrome pass.
#include "core/maths/math_Float.h"
#include "render/mesh/CMesh.h"
#include "render/mesh/LodMeshFxRenderable.h"
#include "render/model/Model.h"
#include "render/queue/gfx_RenderQueue.h"

namespace {

constexpr Vec4 kUp{0.0f, 1.0f, 0.0f, 1.0f};

}  // namespace

void CMesh::DrawEffect(const Matrix44& nodeMatrix, float a, float b, float x) const {
  const int clip = gfx_RenderQueue::ClipBox(m_Box, nodeMatrix);
  if (clip == 2) return;
  const int variant = clip == 1 ? 1 : 0;

  // The texture matrix: the node's rotation turned a quarter about z, no w column, and a
  // scroll that repeats every 20 units of x.
  Matrix44 texture;
  Matrix44::RotateZ(texture, nodeMatrix, -1.5707964f);
  for (int r = 0; r < 3; ++r) texture.m[r][3] = 0.0f;
  const float scroll = static_cast<float>(Float_ToInt(x * 100.0f) % 2000) * 0.001f;
  Matrix44::SetRow(texture, 3, {scroll, 0.0f, 0.0f, 1.0f});
  const float ab = a * b;
  gfx_RenderQueue::SetTransformFixedBlend(nodeMatrix, texture, 3, variant,
                                          static_cast<u32>(Float_ToInt(ab * 0.00078125f)));
  const gfx_Texture* environment = m_EffectTextureMode == 1 ? m_pTextures[8] : g_EnvMapTexture;
  if (environment) gfx_RenderQueue::SetTexture(environment);
  for (s32 g = 0; g < m_SecondaryCount; ++g) {
    void* const* slot = m_pSecondary[g].sets[m_PacketSet].packetSlot;
    if (slot) gfx_RenderQueue::Call(*slot);
  }

  // The specular matrix, oriented to the light of the model library's light matrices.
  const Matrix44& lights = g_ModelLightDirections;
  const Vec4 forward{-lights.m[0][0], -lights.m[1][0], -lights.m[2][0], 1.0f};
  Matrix44 oriented, specular;
  Matrix44::FromForwardUp(oriented, forward, kUp);
  Matrix44::Transpose(oriented, specular);
  const Matrix44& colours = g_ModelLightColours;
  Matrix44::SetRow(specular, 3, {colours.m[0][0], colours.m[0][1], colours.m[0][2], 256.0f * lights.m[3][0]});
  gfx_RenderQueue::SetTransformFixedBlend(nodeMatrix, specular, 2, variant,
                                          static_cast<u32>(Float_ToInt(ab * 0.00390625f)));
  if (g_SpecularTexture) gfx_RenderQueue::SetTexture(g_SpecularTexture);
  for (s32 g = 0; g < m_SecondaryCount; ++g) {
    void* const* slot = m_pSecondary[g].sets[m_PacketSet].packetSlot;
    if (slot) gfx_RenderQueue::Call(*slot);
  }
  gfx_RenderQueue::SetBlendMode(static_cast<u32>(Float_ToInt(ab * 0.00078125f)), 0);
}
