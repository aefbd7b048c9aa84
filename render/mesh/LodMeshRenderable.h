// Layer 10 ("LodMesh"): draws every LOD mesh group, between two CALLs of the state
// packet that leaves alpha testing off and the depth test GREATER. It exists while at
// least one group exists.
//
// Groups are kept in creation order and sorted, before a pass, by the model of their
// first instance (groups of one model become neighbours, so its textures are uploaded
// once in a row); groups of one model, and the groups without instances (which sort
// first), keep their creation order. A new group marks the groups unsorted.
#pragma once

#include <vector>

#include "core/maths/Matrix44.h"
#include "platform/ee/eetypes.h"
#include "render/scene/scn_Renderable.h"

class LodMeshGroup;
class LodMeshInstance;
struct LodMeshLevel;

class LodMeshRenderable : public scn_Renderable {
 public:
  // The renderable, or null while no group exists.
  static LodMeshRenderable* Get();
  // host: forgets the previous machine's renderable and light matrices.
  static void ForgetMachine();

  void Draw() override;
  void DrawMirror() override;

  int Count() const { return static_cast<int>(m_Groups.size()); }
  const LodMeshGroup* GroupAt(int i) const { return m_Groups[static_cast<std::size_t>(i)]; }
  s32 IsSorted() const { return m_Sorted; }

  // The lighting of the instance being drawn, filled by the scene's lighting: the
  // light-direction matrix and the light-colour matrix that kind 1 receives.
  static Matrix44& LightDirections();
  static Matrix44& LightColours();
  // Lights one instance at its position, with useGrid and the instance's light level
  // (light / 128, at most 1).
  static void Light(const LodMeshInstance* instance, int useGrid);
  // The instance's parts of one level after its matrix and lights, with clip decision
  // clip (1: each part tested against the view on its own); a private copy between
  // the scene's blend packet and the default state packet.
  static void DrawLevel(const LodMeshInstance* instance, const LodMeshLevel& level, s32 clip);

 private:
  friend class LodMeshGroup;
  LodMeshRenderable();
  ~LodMeshRenderable() override;
  // A group joins (the renderable made when none exists) or leaves (the renderable
  // destroyed with the last group).
  static void Join(LodMeshGroup* group);
  // The next group's creation number.
  static u32 NextSerial();
  static void Leave(LodMeshGroup* group);
  void Sort();

  std::vector<LodMeshGroup*> m_Groups;
  s32 m_Sorted = 1;
};
