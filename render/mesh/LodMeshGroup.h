// A set of LOD mesh instances shown together (a car with its parts, a set of trackside
// objects), drawn by layer 10's LodMeshRenderable in the order the owner added them,
// with the level of detail and clip decision the layer-8 pass made for the current
// view, lit by the scene's lighting. In the rear-view mirror the group draws its
// visible instances nearer than 75 units again, always at their coarsest level and
// lit by the light grid. The group does not own its instances. Main thread only.
#pragma once

#include <vector>

#include "platform/ee/eetypes.h"

class LodMeshInstance;
class scn_Scene;

class LodMeshGroup {
 public:
  // Joins layer 10's renderable (made when none exists) and marks the groups unsorted.
  LodMeshGroup();
  LodMeshGroup(const LodMeshGroup&) = delete;
  LodMeshGroup& operator=(const LodMeshGroup&) = delete;
  // Leaves the renderable (order of the others kept); the last group destroys it.
  ~LodMeshGroup();

  void Add(LodMeshInstance* instance);
  // Removes the first entry equal to it (order kept).
  void Remove(LodMeshInstance* instance);

  // The passes, called by the renderable only.
  void Draw();
  void DrawMirror();

  const std::vector<LodMeshInstance*>& Instances() const { return m_Instances; }
  // The creation number that breaks ties of the renderable's sort.
  u32 GetSerial() const { return m_Serial; }

 private:
  std::vector<LodMeshInstance*> m_Instances;
  scn_Scene* m_pScene;
  u32 m_Serial;
};
