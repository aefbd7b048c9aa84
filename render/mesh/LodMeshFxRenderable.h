// Layer 11 ("LodMeshFX"): the chrome pass. Near LOD mesh instances drawn at their
// finest level get two more passes over their level-0 parts: an environment-map
// reflection that scrolls with the instance (program kind 3, blended (source -
// destination) x e + destination) and a specular highlight turned to the sun (kind 2,
// source x s + destination). The strength falls from the instance's shade at 11 units
// to nothing at 14. Private copies get no chrome.
//
// Each pass selects its texture and CALLs the first list of every level-0 part (the
// part's first sub-list, which selects the part's texture 0 itself: see the model-list
// compiler, tools/model/ModelList.h).
//
// The renderable is a member of the layer-8 list renderable and owns the two textures
// ("cars\textures\envmap128.tga" and "cars\textures\specular128.tga"), held from the
// first instance's registration to the last one's removal and published for the skin
// meshes' effect pass. Main thread only.
#pragma once

#include <vector>

#include "core/maths/Matrix44.h"
#include "platform/ee/eetypes.h"
#include "render/scene/scn_Renderable.h"

class gfx_Texture;

// The chrome pass's textures while any LOD mesh instance exists, else null.
extern gfx_Texture* g_EnvMapTexture;
extern gfx_Texture* g_SpecularTexture;
// The pass draws only while this is non-zero (1 at start); the split-screen camera
// clears it while it draws.
extern s32 g_LodMeshFxEnabled;

class LodMeshFxRenderable : public scn_Renderable {
 public:
  LodMeshFxRenderable();
  ~LodMeshFxRenderable() override;

  // Both textures from the texture cache (on its round-robin slots), published.
  void LoadTextures();
  // Both released, the fields and the globals cleared.
  void ReleaseTextures();

  void Draw() override;

  const gfx_Texture* GetEnvMap() const { return m_pEnvMap; }
  const gfx_Texture* GetSpecular() const { return m_pSpecular; }

  // The texture matrix of the environment pass: the placement's rows (x, y, z, w) as
  // (-z, y, x, w), rows 0-2 with w 0, row 3 = ((((int)(scroll x 100)) mod 2000) x
  // 0.001, 0, 0, w).
  static void TextureMatrix(Matrix44& out, const Matrix44& placement, float scroll);
  // The strength of an instance's passes: shade, falling to 3/4, 1/2 and 1/4 at the
  // whole distances 11, 12 and 13 and to nothing from 14.
  static s32 Strength(s32 shade, float distance);

  // host: forgets the previous machine's globals.
  static void ForgetMachine();

 private:
  gfx_Texture* m_pEnvMap = nullptr;
  gfx_Texture* m_pSpecular = nullptr;
  std::vector<s32> m_PartClip;  // box-test results of the instance's parts
};
