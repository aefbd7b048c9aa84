// The layer-8 pass: distances, levels and budgets, the visible list; the light level
// that follows the track; the chrome textures held while instances exist.
#include <gtest/gtest.h>

#include <vector>

#include "core/system/TrackIndex.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/mesh/LodMeshFxRenderable.h"
#include "render/mesh/LodMeshInstance.h"
#include "render/mesh/LodMeshListRenderable.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "tests/render/mesh/LodMeshTestMachine.h"

namespace {

// The view at the origin looking along +z, scale 1.
gfx_View* SetUpView() {
  // The view is on the heap and made current through gfx_RenderQueue::SetView; the caller must
  // delete it when done.
  gfx_View* view = new gfx_View;
  view->SetFar(1000.0f);
  gfx_RenderQueue::SetView(view);
  return view;
}

// Name of the test team's body mesh, which the test disc holds.
std::string Body() { return model::CarModelStem(kTestTeam) + "_body"; }

TEST(LodMeshLevels, DistanceDetailAndBudgetsChooseTheLevels) {
  struct Case {
    const char* what;
    float detail;
    s32 track;
    std::vector<float> distances;  // one instance each, along the view axis
    // Each entry matches the distance at the same index.
    std::vector<s32> levels;       // -1: not drawn (clip 2)
  };
  const std::vector<Case> cases = {
      {"thresholds", 1.0f, 0, {14.0f, 14.5f, 35.5f, 70.5f, 200.5f}, {0, 1, 2, 3, -1}},
      {"detail 0.5 measures 12 as 15.48", 0.5f, 0, {12.0f}, {1}},
      {"ten at level 0: the ninth and tenth become level 1", 1.0f, 0,
       {2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       {0, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
      {"nine at level 0 and one farther at level 2", 1.0f, 0,
       {2, 3, 4, 5, 6, 7, 8, 9, 10, 40},
       {0, 0, 0, 0, 0, 0, 0, 0, 1, 2}},
      // Fifteen at level 1 after eight at 0: on track 11 level 1 takes 12, the rest go
      // to level 2; elsewhere it takes 14.
      {"track 11 has fewer fine levels", 1.0f, 11,
       {2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29},
       {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2}},
      {"other tracks", 1.0f, 10,
       {2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29},
       {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}},
  };
  const host::RunResult r = RunLodMeshMachine([&cases] {
    gfx_View* view = SetUpView();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // Detail and track are globals, so they are set anew for every case before the draw that
      // reads them.
      g_DetailFactor = c.detail;
      g_TrackIndex = c.track;
      std::vector<LodMeshInstance*> instances;
      // Registered far to near, so the sort has work to do.
      for (std::size_t i = c.distances.size(); i-- > 0;) {
        LodMeshInstance* instance = new LodMeshInstance(Body().c_str(), 0);
        Matrix44 m = Matrix44::kIdentity;
        m.m[3][2] = c.distances[i];
        instance->SetMatrix(m, 0.0f);
        instances.insert(instances.begin(), instance);
      }
      // Draw is the step that assigns m_Level and m_Clip to every registered instance.
      LodMeshListRenderable::Get()->Draw();
      for (std::size_t i = 0; i < instances.size(); ++i) {
        if (c.levels[i] < 0) {
          EXPECT_EQ(instances[i]->m_Clip, 2) << i;
        } else {
          EXPECT_NE(instances[i]->m_Clip, 2) << i;
          EXPECT_EQ(instances[i]->m_Level, c.levels[i]) << i;
        }
      }
      // Each case deletes its instances, so the level budgets in the next case count only that
      // case's own instances.
      for (LodMeshInstance* instance : instances) delete instance;
    }
    delete view;
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(LodMeshLevels, TheVisibleListIsSortedAndKeepsRegistrationOrderForTies) {
  const host::RunResult r = RunLodMeshMachine([] {
    gfx_View* view = SetUpView();
    g_DetailFactor = 1.0f;
    // Two pairs at equal distances, one instance hidden, one behind the eye.
    const float z[6] = {20.0f, 5.0f, 20.0f, 5.0f, 8.0f, -10.0f};
    std::vector<LodMeshInstance*> instances;
    for (float d : z) {
      instances.push_back(new LodMeshInstance(Body().c_str(), 0));
      Matrix44 m = Matrix44::kIdentity;
      m.m[3][2] = d;
      instances.back()->SetMatrix(m, 0.0f);
    }
    instances[4]->SetVisible(0);
    LodMeshListRenderable::Get()->Draw();
    // Nearest first: the two at 5 before the two at 20, each pair in registration order (1 before
    // 3, 0 before 2). The hidden instance 4 and instance 5 behind the eye are left out.
    const std::vector<LodMeshInstance*> expected = {instances[1], instances[3], instances[0], instances[2]};
    EXPECT_EQ(LodMeshListRenderable::GetVisibleList(), expected);
    EXPECT_EQ(instances[4]->m_Clip, 2);
    EXPECT_EQ(instances[5]->m_Clip, 2);
    for (LodMeshInstance* instance : instances) delete instance;
    delete view;
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

// A track surface of one shade under everything.
class FlatSurface : public LodMeshSurface {
 public:
  explicit FlatSurface(s32 shade) : m_Shade(shade) {}
  // Counts calls and records the hint, and always answers triangle 7, so the test can tell whether
  // the next search starts from the last result.
  s32 LocateFrom(const Vec4&, s32 hint) override {
    ++calls;
    lastHint = hint;
    return 7;
  }
  s32 GetShade(s32) const override { return m_Shade; }
  int calls = 0;
  // Starts at -2 so a call that passes any real hint shows up.
  s32 lastHint = -2;

 private:
  s32 m_Shade;
};

TEST(LodMeshLevels, TheLightLevelSettlesOnTheTrackByAtMost16) {
  const host::RunResult r = RunLodMeshMachine([] {
    LodMeshInstance instance(Body().c_str(), 0);
    instance.UpdateLighting();  // no surface: nothing changes
    EXPECT_EQ(instance.m_Light, 255);
    // Target 32 + 0.4 x 170 + 0.3 x (128 - 128) = 100.
    std::vector<u8> grid(scn_Scene::kLightGridBytes, 128);
    scn_Scene::Get()->SetLightGrid(grid.data());
    FlatSurface surface(170);
    LodMeshInstance::SetTrackSurface(&surface);
    std::vector<s32> seen;
    for (int i = 0; i < 11; ++i) {
      instance.UpdateLighting();
      seen.push_back(instance.m_Light);
    }
    // From 255 the light moves 16 per update toward the target 100: 239, 223 and so on down to
    // 111. The gap left is then 11, under 16, so it lands on 100 and stays there.
    EXPECT_EQ(seen, (std::vector<s32>{239, 223, 207, 191, 175, 159, 143, 127, 111, 100, 100}));
    EXPECT_EQ(surface.lastHint, 7);  // each search starts from the triangle found last
    // The grid under the position counts too: 0.3 x (228 - 128) = 30 more.
    grid[(3 & 255) * 256 + (250 & 255)] = 228;
    scn_Scene::Get()->SetLightGrid(grid.data());
    Matrix44 m = Matrix44::kIdentity;
    m.m[3][0] = 250.5f;
    m.m[3][2] = 3.25f;
    instance.SetMatrix(m, 0.0f);
    instance.UpdateLighting();
    // 100 + 16 = 116, then the remaining 14 reaches 130 on the next update.
    EXPECT_EQ(instance.m_Light, 116);
    instance.UpdateLighting();
    EXPECT_EQ(instance.m_Light, 130);
    LodMeshInstance::SetTrackSurface(nullptr);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(LodMeshLevels, ChromeTexturesAreHeldWhileInstancesExist) {
  const host::RunResult r = RunLodMeshMachine([] {
    // The textures are loaded by the first instance, shared by later ones and released only when
    // the last one is deleted. A new instance after that loads them again.
    EXPECT_EQ(g_EnvMapTexture, nullptr);
    LodMeshInstance* a = new LodMeshInstance(Body().c_str(), 0);
    LodMeshInstance* b = new LodMeshInstance(Body().c_str(), 0);
    EXPECT_NE(g_EnvMapTexture, nullptr);
    EXPECT_NE(g_SpecularTexture, nullptr);
    EXPECT_EQ(g_EnvMapTexture, LodMeshListRenderable::Get()->GetFx().GetEnvMap());
    delete a;
    EXPECT_NE(g_EnvMapTexture, nullptr);
    delete b;
    EXPECT_EQ(g_EnvMapTexture, nullptr);
    EXPECT_EQ(g_SpecularTexture, nullptr);
    EXPECT_EQ(LodMeshListRenderable::Get()->Count(), 0);
    LodMeshInstance c(Body().c_str(), 0);
    EXPECT_NE(g_EnvMapTexture, nullptr);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

}  // namespace
