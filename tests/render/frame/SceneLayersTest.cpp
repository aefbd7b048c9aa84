// The scene's render layers: names, order, moves between layers, the marks around the
// synchronised layers, and which objects each update reaches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameTestMachine.h"
#include "core/maths/Matrix44.h"
#include "core/maths/Vector.h"
#include "render/queue/gfx_RenderQueue.h"
#include "core/system/sys_FrameTimer.h"
#include "render/scene/scn_Scene.h"

namespace {

std::vector<std::string>* g_Log;

class Logged : public scn_Renderable, public scn_SceneObject {
 public:
  Logged(int layer, const char* name) : scn_Renderable(layer), scn_SceneObject(layer), m_Name(name) {}
  void Draw() override { g_Log->push_back(std::string("draw ") + m_Name); }
  void DrawMirror() override { g_Log->push_back(std::string("mirror ") + m_Name); }
  void Update() override { g_Log->push_back(std::string("update ") + m_Name); }
  const char* m_Name;
};

class Object : public scn_SceneObject {
 public:
  explicit Object(int layer) : scn_SceneObject(layer) {}
  void Update() override {}
};

// The MARK codes in the chain between start and the cursor, in order.
std::vector<u32> Marks(const u8* start) {
  std::vector<u32> marks;
  for (const u8* q = start; q < gfx_RenderQueue::GetCursor(); q += 16) {
    const u32* w = reinterpret_cast<const u32*>(q);
    if (((w[2] >> 24) & 0x7f) == 0x07) marks.push_back(w[2] & 0xffff);
  }
  return marks;
}

TEST(SceneLayers, NamesAsStored) {
  const struct {
    int layer;
    const char* name;
  } cases[] = {{0, "Backdrop"}, {7, "Sun"}, {22, "Particles"}, {25, "OverlayBack"},
               {27, "OverlayFore"}, {28, "OverLayFader"}, {29, "Debug"}, {30, "?"}, {-1, "?"}};
  for (const auto& c : cases) EXPECT_STREQ(scn_LayerName(c.layer), c.name) << c.layer;
}

TEST(SceneLayers, SetLayerMovesTheObjectLastAndKeepsTheOthersInOrder) {
  const host::RunResult r = RunFrameMachine([] {
    scn_Scene* scene = scn_Scene::Get();
    Object a(22), b(22), c(22), d(29);
    EXPECT_EQ(b.GetLayer(), 22);
    EXPECT_STREQ(b.GetLayerName(), "Particles");

    b.SetLayer(29);
    EXPECT_EQ(b.GetLayer(), 29);
    EXPECT_STREQ(b.GetLayerName(), "Debug");
    EXPECT_EQ(scene->UpdateList(22), (std::vector<scn_SceneObject*>{&a, &c}));
    EXPECT_EQ(scene->UpdateList(29), (std::vector<scn_SceneObject*>{&d, &b}));

    // The same layer again: out and in, so it goes to the end.
    d.SetLayer(29);
    EXPECT_EQ(scene->UpdateList(29), (std::vector<scn_SceneObject*>{&b, &d}));

    // A number outside the layers is refused and nothing moves.
    a.SetLayer(30);
    a.SetLayer(-1);
    EXPECT_EQ(a.GetLayer(), 22);
    EXPECT_EQ(scene->UpdateList(22), (std::vector<scn_SceneObject*>{&a, &c}));
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(SceneLayers, AnObjectBuiltOnAMissingLayerIsNotRegistered) {
  const host::RunResult r = RunFrameMachine([] {
    {
      Object stray(31);
      for (int layer = 0; layer < kRenderLayerCount; ++layer) EXPECT_TRUE(scn_Scene::Get()->UpdateList(layer).empty());
    }
    EXPECT_TRUE(scn_Scene::Get()->UpdateList(29).empty());
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(SceneLayers, DrawsInLayerOrderWithMarksAroundNonEmptySynchronisedLayers) {
  const host::RunResult r = RunFrameMachine([] {
    std::vector<std::string> log;
    g_Log = &log;
    gfx_RenderQueue::Allocate(4096);
    scn_Scene* scene = scn_Scene::Get();
    Logged late(27, "fore"), sky1(1, "sky1"), back(0, "back"), sky2(1, "sky2");
    const u8* start = gfx_RenderQueue::GetCursor();
    scene->Draw(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"draw back", "draw sky1", "draw sky2", "draw fore"}));
    // Layer 1 and 27 have renderables; 2, 12, ... are empty and get no marks.
    EXPECT_EQ(Marks(start), (std::vector<u32>{0x5001, 0x6001, 0x501b, 0x601b}));

    // Removing the first keeps the second ahead of later ones.
    log.clear();
    sky1.scn_Renderable::SetLayer(3);
    scene->DrawLayers(nullptr, 1, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"draw sky2", "draw sky1"}));

    // With "render" 0 nothing is drawn, but the mirror pass still draws.
    log.clear();
    scene->m_Render = 0;
    const u8* before = gfx_RenderQueue::GetCursor();
    scene->Draw(nullptr);
    EXPECT_EQ(gfx_RenderQueue::GetCursor(), before);
    scene->DrawMirror();
    EXPECT_EQ(log, (std::vector<std::string>{"mirror back", "mirror sky2", "mirror sky1", "mirror fore"}));
    EXPECT_EQ(scene->ToggleMirror(), 0);
    log.clear();
    scene->DrawMirror();
    EXPECT_TRUE(log.empty());
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

// An object that, while updated, removes another of its layer and adds a new one.
class Meddler : public scn_SceneObject {
 public:
  Meddler(int layer, scn_SceneObject** victim, const char* name) : scn_SceneObject(layer), m_pVictim(victim), m_Name(name) {}
  void Update() override {
    g_Log->push_back(std::string("update ") + m_Name);
    if (*m_pVictim) {
      delete *m_pVictim;
      *m_pVictim = nullptr;
      m_pNewcomer = new Logged(GetLayer(), "newcomer");
    }
  }
  ~Meddler() override { delete m_pNewcomer; }
  scn_SceneObject** m_pVictim;
  const char* m_Name;
  Logged* m_pNewcomer = nullptr;
};

TEST(SceneLayers, UpdatesReachTheirLayersAndSurviveChangesMadeDuringTheWalk) {
  const host::RunResult r = RunFrameMachine([] {
    std::vector<std::string> log;
    g_Log = &log;
    scn_Scene* scene = scn_Scene::Get();
    Logged backdrop(0, "backdrop"), pit(15, "pit"), debug(29, "debug");
    scn_SceneObject* victim = new Logged(15, "victim");
    Meddler meddler(15, &victim, "meddler");
    // Order in layer 15: pit, victim, meddler. The meddler deletes the victim (already
    // updated) and adds a newcomer, which waits for the next walk.
    scene->UpdateAsync(0, 29);
    EXPECT_EQ(log, (std::vector<std::string>{"update pit", "update victim", "update meddler", "update debug"}));
    log.clear();
    scene->UpdateAsync(0, 29);
    EXPECT_EQ(log, (std::vector<std::string>{"update pit", "update meddler", "update newcomer", "update debug"}));
    // Layer 0 is in neither table: never updated.
    log.clear();
    scene->UpdateSync(0, 29);
    EXPECT_TRUE(log.empty());
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(SceneLayers, BlendLevelFallsStepByStepAndAnIdleLevelReturnsToTheCeiling) {
  const host::RunResult r = RunFrameMachine([] {
    scn_Scene* scene = scn_Scene::Get();
    scene->m_BlendDirection = -1;
    float t = 0.0f;
    for (int step = 0; step < 30; ++step) {
      t += 0.2f;
      sys_FrameTimer::SetTime(t);
      scene->UpdateAsync(0, 29);
    }
    EXPECT_EQ(scene->m_BlendLevel, 0);
    EXPECT_EQ(scene->m_BlendDirection, 0);
    // The packet's alpha block carries the level as FIX.
    scene->m_BlendLevel = 5;
    scene->UpdateAsync(0, 29);
    EXPECT_EQ(scene->m_BlendLevel, 24);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(SceneLayers, LightingReadsTheGridTheSunAndTheWetness) {
  const host::RunResult r = RunFrameMachine([] {
    scn_Scene* scene = scn_Scene::Get();
    std::vector<u8> grid(65536, 0);
    grid[255 * 256 + 44] = 128;  // row 255 ((int) -1.2 = -1), column 44
    scene->SetLightGrid(grid.data());
    // A source whose sun shines straight down on a half-wet track.
    struct Source : scn_LightSource {
      const float* GetSunDirection() const override { return m_Light; }
      float GetWetness() const override { return 0.5f; }
      float m_Light[4] = {0.0f, -1.0f, 0.0f, 1.0f};
    } source;
    scn_Scene::SetLightSource(&source);
    Matrix44 light{};
    light.m[0][1] = 7.0f;  // not written
    Vec4 colour{0, 0, 0, 9.0f};
    scene->ComputeLighting(Vec4{300.7f, 0.0f, -1.2f, 1.0f}, light, colour, 1, 2.0f);
    // level = 2 x 128 / 256 + 2 x 0.5 = 2.
    EXPECT_FLOAT_EQ(light.m[3][0], 0.44f);
    EXPECT_FLOAT_EQ(light.m[3][2], 0.44f);
    EXPECT_FLOAT_EQ(colour.x, (0.78f - 0.2f) * 2.0f);
    EXPECT_EQ(colour.w, 9.0f);
    EXPECT_EQ(light.m[0][1], 7.0f);
    // Row 1 x is -L.y.
    EXPECT_FLOAT_EQ(light.m[1][0], 1.0f);
    scn_Scene::SetLightSource(nullptr);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(SceneLayers, TintFileWithThreeLinesLeavesTheRestWhite) {
  iso::Tree disc;
  disc.AddFile("particle\\dust.txt", "255 0 0\n0 255 0\n0 0 127.5\n");
  const host::RunResult r = RunFrameMachine(
      [] {
        scn_Scene* scene = scn_Scene::Get();
        EXPECT_FLOAT_EQ(scene->GetTint(0)[1], 0.5f);
        scene->LoadTintFile("dust.txt");
        EXPECT_FLOAT_EQ(scene->GetTint(0)[0], 1.0f);
        EXPECT_FLOAT_EQ(scene->GetTint(1)[1], 1.0f);
        EXPECT_NEAR(scene->GetTint(2)[2], 0.5f, 1e-6);
        EXPECT_FLOAT_EQ(scene->GetTint(2)[0], 0.0f);
        for (int i = 3; i < 10; ++i) EXPECT_FLOAT_EQ(scene->GetTint(i)[1], 1.0f) << i;
        EXPECT_EQ(scene->GetTint(10), nullptr);
        scene->LoadTintFile("missing.txt");
        EXPECT_FLOAT_EQ(scene->GetTint(0)[1], 1.0f);
      },
      &disc);
  ASSERT_EQ(r.status, 0) << r.text;
}

}  // namespace
