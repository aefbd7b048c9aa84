// Pictures of the particles after 60 drawn frames from a fixed seed, one for each blend
// group: the alpha-blended kinds (tyre smoke, dust and grass clouds, gravel spray, oil
// smoke, water spray, the fountain's bubbles) and the additive ones (exhaust flames,
// sparks, a flash in the stands, tail-light glows with their lenses). The demo disc's
// particle textures; a fixed camera over an empty world at dusk.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/maths/Matrix44.h"
#include "platform/machine/Machine.h"
#include "render/camera/cam_Camera.h"
#include "render/camera/cam_Manager.h"
#include "render/device/Renderer.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "tests/render/camera/FreeCameraFrame.h"
#include "tests/support/GoldenImage.h"
#include "tests/world/WorldTestMachine.h"
#include "tools/particle/ParticleTextures.h"
#include "world/particles/part_Manager.h"

namespace {

// At eye looking along +z, a little down.
class ParticleCamera : public cam_Camera {
 public:
  explicit ParticleCamera(const Vec4& eye) : cam_Camera("particleview") {
    m_pView = gfx_View_Create();
    SetUpViewport();
    Matrix44::FromForwardUp(m_Matrix, Vec4{0.0f, -0.12f, 1.0f, 0.0f}, Vec4{0.0f, 1.0f, 0.0f, 0.0f});
    Matrix44::SetRow(m_Matrix, 3, eye);
  }
  ~ParticleCamera() override { gfx_View_Destroy(&m_pView); }
  void SetUpViewport() override { m_pView->SetViewport(0, 0, 512, 512); }
  void Activate() override { SetUpViewport(); }
  void Deactivate() override {}
  void Render() override {
    m_pView->SetMatrix(m_Matrix);
    m_pView->SetPerspective(0.5f, 500.0f, kDefaultFov);
    m_pView->UpdateFrustum();
    gfx_RenderQueue::SetView(m_pView);
    gfx_RenderQueue::SelectViewport(0);
    Renderer_ClearView(m_pView);
    // A dusk-dark backdrop, so that the light kinds and the added light both show.
    gfx_Draw::Get()->FillRect(0xFF283038u, 0.0f, 0.0f, 512.0f, 512.0f);
    scn_Scene::Get()->Draw(m_pView);
  }

 private:
  Matrix44 m_Matrix;
};

Matrix44 At(float x, float y, float z) {
  Matrix44 m = Matrix44::kIdentity;
  Matrix44::SetRow(m, 3, Vec4{x, y, z, 1.0f});
  return m;
}

// The effects set up by setUp, then 60 frames, each starting with perFrame; the picture
// compared with golden.
void ParticlePicture(const Vec4& eye, const std::function<void(part_Manager*)>& setUp,
                     const std::function<void(int)>& perFrame, const std::string& golden) {
  iso::Tree disc;
  particle::AddParticleTextures(disc);
  RunWorldMachine(
      [&] {
        ASSERT_EQ(Renderer::Get()->Init(), 1);
        part_Manager* m = part_Manager::Get();
        m->SetSeed(1.375f);
        setUp(m);
        ParticleCamera* camera = new ParticleCamera(eye);
        cam_Manager::Get()->Add(camera);
        cam_Manager::Get()->Select(camera);
        for (int i = 0; i < 60; ++i) {
          perFrame(i);
          CameraFrame();
        }
        host::ConsumeTime(2 * host::kFieldNs);
        cam_Manager::Get()->Remove(camera);
        delete camera;
        part_Manager::Destroy();
      },
      &disc);
  testsupport::ExpectGolden(host::display::CurrentPicture(), std::string(VANTRA_PARTICLE_GOLDEN_DIR) + "/" + golden);
}

TEST(ParticlePictures, TheAlphaBlendedKinds) {
  ParticlePicture(
      Vec4{0.0f, 1.6f, -7.0f, 1.0f},
      [](part_Manager* m) {
        part_TyreSmoke* smoke = m->SpawnTyreSmoke(1, 1);
        smoke->SetTransform(At(-2.5f, 0.2f, 3.0f));
        smoke->SetActive(1);
        part_GroundCloud* dust = m->SpawnDustCloud(0, 1);
        dust->SetColour(Vec4{0.75f, 0.62f, 0.45f, 1.0f});
        dust->SetSpeed(10.0f);
        dust->SetTransform(At(0.0f, 0.0f, 4.0f));
        dust->SetActive(1);
        part_GroundCloud* grass = m->SpawnGrassCloud(1, 0);
        grass->SetColour(Vec4{1.0f, 1.0f, 1.0f, 1.0f});
        grass->SetSpeed(5.0f);
        grass->SetTransform(At(2.5f, 0.0f, 3.0f));
        grass->SetActive(1);
        part_GravelSpray* gravel = m->SpawnGravelSpray();
        gravel->SetColour(Vec4{0.33f, 0.35f, 0.22f, 1.0f});
        gravel->SetSpeed(12.0f);
        gravel->SetTransform(At(-1.0f, 0.3f, 0.0f));
        gravel->SetActive(1);
        part_OilSmoke* oil = m->TakeOilSmoke();
        oil->SetTransform(At(1.2f, 0.0f, 1.0f), Vec4{0.0f, 0.2f, -1.5f, 1.0f});
        part_WaterSpray* spray = m->SpawnWaterSpray();
        spray->SetSpeed(30.0f);
        spray->SetTransform(At(0.0f, 0.0f, 8.0f), Vec4{0.0f, 0.0f, 0.85f, 1.0f});
        spray->SetActive(1);
        part_Bubbles* bubbles = m->SpawnBubbles(1);
        bubbles->SetTransform(At(4.0f, 0.0f, 9.0f));
        bubbles->SetActive(1);
      },
      [](int) {}, "alpha_kinds.png");
}

TEST(ParticlePictures, TheAdditiveKinds) {
  part_ExhaustFlame* flames[2] = {};
  part_Sparks* sparks = nullptr;
  part_Flare* flash = nullptr;
  part_LightFlare* lights[2] = {};
  // Close behind the car: flames and sparks are a few centimetres across.
  ParticlePicture(
      Vec4{0.0f, 0.55f, -0.9f, 1.0f},
      [&](part_Manager* m) {
        for (part_ExhaustFlame*& f : flames) f = m->SpawnExhaustFlame();
        sparks = m->SpawnSparks();
        flash = m->SpawnFlare();
        flash->SetPosition(Vec4{3.0f, 2.5f, 10.0f, 1.0f});
        for (part_LightFlare*& l : lights) l = m->SpawnLightFlare();
      },
      [&](int frame) {
        const Matrix44 car = At(0.0f, 0.3f, 2.0f);
        // A flame burst every 10 frames (the last four frames before the picture), sparks
        // switched on again every 12.
        for (int e = 0; e < 2; ++e) {
          if (frame % 10 == 6) flames[e]->SetActive(0), flames[e]->SetActive(1);
          flames[e]->SetTransform(car, Vec4{e ? 0.25f : -0.25f, 0.35f, -2.1f, 1.0f});
        }
        if (frame % 12 == 0) sparks->SetActive(0);
        sparks->SetActive(1);
        sparks->SetTransform(car, Vec4{0.0f, 0.0f, -1.25f, 1.0f}, 0.05f);
        if (frame == 52) flash->Start();
        lights[0]->SetTransform(car, Vec4{0.0f, 0.3f, -1.685f, 1.0f});
        lights[0]->SetMode(1);
        lights[1]->SetTransform(At(-2.0f, 0.3f, 5.0f), Vec4{0.0f, 0.3f, -1.685f, 1.0f});
        lights[1]->SetMode(2);
      },
      "additive_kinds.png");
}

}  // namespace
