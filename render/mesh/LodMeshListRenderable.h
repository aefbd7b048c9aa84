// Layer 8 ("LodMeshes"): the one renderable that every LOD mesh instance registers
// with. It draws nothing itself: once per drawn view it measures every instance's
// distance from the view, chooses its level of detail, classifies it against the view
// frustum and builds the frame's visible list, sorted and trimmed to the budgets of
// fine levels. Layer 10's groups then draw the instances with these decisions and
// layer 11's chrome pass (a member of this renderable) adds reflections to the
// visible ones.
//
// Distance measure: |eye - position| x view scale x LOD scale x k, where k = 2 -
// min(1, detail factor x 1.42) (1 at full detail, up to 1.858 as the factor drops).
// Levels: 3 beyond 70, 2 beyond 35, 1 beyond 14, else 0; beyond 200 nothing is drawn.
// Budgets: at most 8, 14 and 24 instances at levels 0, 1 and 2 (12 and 20 at levels 1
// and 2 on the track with index 11); the visible list, sorted by level and then
// distance (ties in registration order), pushes every instance past a full level one
// level coarser.
//
// The renderable exists from the first instance's registration to program exit and
// stays on layer 8 when no instance is left. The visible list keeps its storage from
// frame to frame and holds its pointers only until the next Draw. Main thread only.
#pragma once

#include <vector>

#include "platform/ee/eetypes.h"
#include "render/mesh/LodMeshFxRenderable.h"
#include "render/scene/scn_Renderable.h"

class LodMeshInstance;

class LodMeshListRenderable : public scn_Renderable {
 public:
  static constexpr s32 kBudgets[4] = {8, 14, 24, 10000};

  // The renderable, made on first use.
  static LodMeshListRenderable* Get();
  // Destroys it (program exit).
  static void Destroy();
  // host: forgets the previous machine's renderable and visible list (their memory
  // went with it).
  static void ForgetMachine();

  // Appends the instance; the first one makes the chrome pass load its textures.
  void Add(LodMeshInstance* instance);
  // Removes the first entry equal to it (order kept); the last one frees the lists
  // and makes the chrome pass release its textures.
  void Remove(LodMeshInstance* instance);

  void Draw() override;

  int Count() const { return static_cast<int>(m_Instances.size()); }
  LodMeshFxRenderable& GetFx() { return m_Fx; }
  // The visible list of the last Draw.
  static const std::vector<LodMeshInstance*>& GetVisibleList();

 private:
  LodMeshListRenderable();
  ~LodMeshListRenderable() override;

  std::vector<LodMeshInstance*> m_Instances;  // registration order
  LodMeshFxRenderable m_Fx;
};
