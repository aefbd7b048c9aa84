#include "server/race/sv_QualScreens.h"

#include "render/camera/cam_Camera.h"
#include "render/camera/cam_Manager.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"

namespace {

// The session screens' camera: its own view, which draws only the screen layers 27 to
// 29, not the track.
class QualScreensCamera : public cam_Camera {
 public:
  QualScreensCamera() : cam_Camera("Qualscreens") { m_pView = gfx_View_Create2(); }
  ~QualScreensCamera() override { gfx_View_Destroy(&m_pView); }
  void SetUpViewport() override {}
  void Activate() override {}
  void Render() override {
    gfx_RenderQueue::SetView(m_pView);
    gfx_RenderQueue::SelectViewport(0);
    scn_Scene::Get()->DrawLayers(m_pView, 27, 29);
  }
  void Deactivate() override {}
};

}  // namespace

sv_QualScreens::sv_QualScreens() : m_pCamera(new QualScreensCamera) { cam_Manager::Get()->Add(m_pCamera); }

sv_QualScreens::~sv_QualScreens() {
  cam_Manager::Get()->Remove(m_pCamera);
  delete m_pCamera;
}

void sv_QualScreens::CreateScreen(sv_RaceState& state) {}

void sv_QualScreens::SetMode(int mode) {
  if (!m_HasScreen) return;
  m_Mode = mode;
}

void sv_QualScreens::Update(vantrasv_CarDynamics* car) {}
