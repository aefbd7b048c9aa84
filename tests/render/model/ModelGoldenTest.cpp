// A golden frame of the demo disc's figures: three "podiumskin" figures playing their
// three animations at a fixed animation clock, standing on the "podium" stand, drawn
// through the whole path (skinning into the packets, the lit program, the GS).
//
// Set VANTRA_UPDATE_GOLDEN=1 to write the picture instead of comparing it.
#include <gtest/gtest.h>

#include <string>

#include "ModelTestMachine.h"
#include "platform/display/Display.h"
#include "platform/machine/Machine.h"
#include "render/camera/cam_Manager.h"
#include "render/camera/cam_Rover.h"
#include "render/device/Renderer.h"
#include "render/model/Animation.h"
#include "render/model/Model.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/scene/scn_Renderable.h"
#include "render/scene/scn_Scene.h"
#include "render/texture/gfx_Texture.h"
#include "tests/support/GoldenImage.h"
#include "world/skinned/sko_Model.h"
#include "world/sky/sky_Sun.h"
#include "world/weather/World_StartUp.h"

namespace {

// The figures and the stand as the podium ceremony places them: all at one spot, turned
// to face the camera; each figure's animation stands it on its step.
class Podium : public scn_Renderable {
 public:
  Podium() : scn_Renderable(LAYER_PODIUM) {
    Mesh_SetTextureFolder("podium\\");
    for (int i = 0; i < 3; ++i) {
      g_ModelLoadContext = &m_Textures[i];
      m_pFigures[i] = Model_Load("podiumskin", "podiumskin", 0, 1);
      Place(m_pFigures[i], 0.0f, 0.0f);
      Anim_Switch(m_pFigures[i], i, kAnimLoop);
    }
    g_ModelLoadContext = &m_Textures[3];
    m_pStand = Model_Load("podium", "", 0, 1);
    Place(m_pStand, 0.0f, 0.0f);
    g_ModelLoadContext = nullptr;
    Mesh_SetTextureFolder(nullptr);
  }
  ~Podium() override {
    for (ModelInfo* m : m_pFigures) Model_Destroy(m);
    Model_Destroy(m_pStand);
    Model_CloseDescription();
  }
  bool Loaded() const { return m_pFigures[0] && m_pFigures[1] && m_pFigures[2] && m_pStand; }
  int TextureCount(int i) const { return m_Textures[i].GetTextureSlotCount(); }

  void Update() {
    for (ModelInfo* m : m_pFigures) {
      Model_Update(m);
      Model_UpdateSkin(m);
    }
    Model_Update(m_pStand);
  }

  void Draw() override {
    Vec4 colour{};
    scn_Scene::Get()->ComputeLighting(Vec4{0, 0, 0, 1}, g_ModelLightDirections, colour, 0, 1.0f);
    g_ModelLightColours = Matrix44::kZero;
    Matrix44::SetRow(g_ModelLightColours, 0, {colour.x, colour.y, colour.z, 0.0f});
    for (int i = 0; i < 3; ++i) {
      Bind(m_Textures[i]);
      Model_DrawSkin(m_pFigures[i], 1);
      Model_Draw(m_pFigures[i], 1);
    }
    Bind(m_Textures[3]);
    Model_Draw(m_pStand, 1);
  }

 private:
  // Turned half round about y, standing at (x, y, 0).
  static void Place(ModelInfo* m, float x, float y) {
    if (!m) return;
    m->root->world = Matrix44{{{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {x, y, 0, 1}}};
  }
  // The textures the packets select, put in VRAM where their slots hold others.
  static void Bind(const sko_Model& textures) {
    for (int t = 0; t < textures.GetTextureSlotCount(); ++t)
      gfx_RenderQueue::EnsureResident(textures.GetTextureSlot(t)->GetRecord());
  }

  ModelInfo* m_pFigures[3] = {};
  ModelInfo* m_pStand = nullptr;
  sko_Model m_Textures[4];
};

TEST(ModelGolden, ThreeFiguresMidAnimationOnTheStand) {
  wad::PackWriter disc;
  AddFigure(disc, rig::PodiumSkinFigure(), "podium\\");
  AddFigure(disc, rig::PodiumStandFigure(), "podium\\");
  const host::RunResult r = RunModelMachine(disc, [] {
    World_StartUp();
    const float sun[4] = {0.4f, 0.8f, 0.5f, 0.0f};
    sky_Sun::Get()->Setup(sun);
    // The sun lights the stand on a dry track.
    struct Source : scn_LightSource {
      const float* GetSunDirection() const override { return sky_Sun::Get()->GetDirection(); }
      float GetWetness() const override { return 0.0f; }
    } source;
    scn_Scene::SetLightSource(&source);
    Anim_SetClock(1500);
    Podium podium;
    ASSERT_TRUE(podium.Loaded());
    EXPECT_EQ(podium.TextureCount(0), 4);
    EXPECT_EQ(podium.TextureCount(3), 3);
    auto* camera = new cam_Rover(Vec3{0.0f, 1.45f, -4.2f}, 0.0f, 0.0f, 0.0f, 0.5f, 500.0f, 0.4636476f);
    cam_Manager::Get()->Add(camera);
    cam_Manager::Get()->Select(camera);
    for (int i = 0; i < 3; ++i) {
      podium.Update();
      cam_Manager::Get()->Update(1.0f / 60.0f);
      cam_Manager::Get()->RenderFrame();
      cam_Manager::Get()->PostRender();
    }
    host::ConsumeTime(2 * host::kFieldNs);
    cam_Manager::Get()->Remove(camera);
    delete camera;
    scn_Scene::SetLightSource(nullptr);
  });
  ASSERT_EQ(r.status, 0) << r.text;
  testsupport::ExpectGolden(host::display::CurrentPicture(), std::string(VANTRA_MODEL_GOLDEN_DIR) + "/podium_figures.png");
}

}  // namespace
