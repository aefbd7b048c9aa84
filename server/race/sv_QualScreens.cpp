#include "server/race/sv_QualScreens.h"

#include "core/system/sys_Application.h"
#include "hud/garage/garage_Screen.h"
#include "hud/screens/scr_SessionPause.h"
#include "render/camera/cam_Camera.h"
#include "render/camera/cam_Manager.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "server/ai/ai_Tracking.h"
#include "server/net/net_Client.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/sv_RaceState.h"
#include "server/race/sv_ReplayRecorder.h"
#include "server/race/sv_TimingTable.h"
#include "server/race/vantrasv_Server.h"
#include "soundclient/snd_Interface.h"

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

// Choices are taken this long after the screen was shown.
constexpr float kChoiceDelay = 2.0f;
// The laps a driver may run: 12 in qualifying, 100 otherwise.
constexpr int kQualifyingLaps = 12;
constexpr int kOtherLaps = 100;
// The front-end sound loop that plays while the session skips to its end.
constexpr int kFrontEndLoop = 5;

// The application's steps per tick: the frame tick runs that many simulation steps.
void SetStepsPerTick(int steps) {
  if (sys_Application* app = sys_Application::Get()) app->SetStepsPerTick(steps);
}

}  // namespace

sv_QualScreens::sv_QualScreens(vantrasv_Server* server) : m_pServer(server), m_pCamera(new QualScreensCamera) {
  cam_Manager::Get()->Add(m_pCamera);
}

sv_QualScreens::~sv_QualScreens() {
  cam_Manager::Get()->Remove(m_pCamera);
  delete m_pCamera;
  delete m_pScreen;
}

void sv_QualScreens::CreateScreen(sv_RaceState& state) {
  delete m_pScreen;
  m_pScreen = new scr_SessionPause(&state, new sv_TimingTable(&state, m_pServer));
  m_DriveOut = 1;
}

int sv_QualScreens::Mode() const { return m_pScreen != nullptr ? m_pScreen->Visible() : 0; }

void sv_QualScreens::SetMode(int mode) {
  if (m_pScreen == nullptr) return;
  if (mode != m_pScreen->Visible()) {
    m_pScreen->Refresh();
    m_pScreen->SetVisible(mode);
    if (mode == 1) {
      cam_Manager::Get()->Select(m_pCamera);
    } else {
      cam_Manager::Get()->SelectByName("player");
      // The game client's rail camera, when it has one, follows the first controlled car.
      const net_Client* client = net_Client::Get();
      if (client != nullptr && client->HasRailCamera() && m_pServer != nullptr) {
        if (const vantrasv_CarDynamics* car = m_pServer->GetControlledCar(0)) m_pServer->SendRailCamera(car->ObjectIndex());
      }
    }
  }
  if (m_pServer != nullptr) m_pServer->SendScreenMode(mode);
}

void sv_QualScreens::ScheduleHide() {
  if (m_pServer == nullptr) return;
  m_pServer->ScheduleEvent(&vantrasv_Server::OnScreensHide, 0, m_pServer->Clock() + 1.5f);
  if (m_pScreen != nullptr) m_pScreen->shownAt = m_pServer->Clock() + 2.0f;
}

void vantrasv_Server::OnScreensHide(int) { m_pQualScreens->SetMode(0); }

void sv_QualScreens::Update(vantrasv_CarDynamics* car) {
  if (m_pServer == nullptr) return;
  vantrasv_Server& server = *m_pServer;
  sv_RaceState& state = server.RaceState();
  ai_Tracking* record = car != nullptr ? car->Tracking() : nullptr;
  // Under 10 s left the driver may no longer drive out (the word is kept here, one per
  // session's screens).
  if (state.timeLeft < 10.0f) m_DriveOut = 0;
  if (m_pScreen == nullptr) return;
  scr_SessionPause& screen = *m_pScreen;
  const float clock = server.Clock();
  sim_Simulator& sim = server.Simulator();
  if (screen.Visible() && clock - screen.shownAt > kChoiceDelay) {
    screen.driveOutAllowed = m_DriveOut == 1 ? 1 : 0;
    if (!state.timeUp) {
      screen.buttonsHidden = 0;
    } else {
      screen.buttonsHidden = 1;
      screen.driveOutAllowed = 1;
      screen.skip = 0;
      SetStepsPerTick(1);
    }
    switch (screen.choice) {
      case scr_SessionPause::kDriveOut:
        if (screen.driveOutAllowed == 1) {
          screen.fast = 0;
          const int kind = state.grandPrix != nullptr ? state.grandPrix->kind : 0;
          const int limit = kind == race_GrandPrix::kQualifying ? kQualifyingLaps : kOtherLaps;
          if (record != nullptr && record->lapCount < limit && !state.timeUp) {
            record->SendToPits();
            ScheduleHide();
          }
          SetStepsPerTick(1);
          sim.SetCollisions(1);
          sv_ReplayRecorder::Get()->SetEnabled(1);
        }
        break;
      case scr_SessionPause::kGarage:
        screen.SetGarageOpen(1);
        if (g_GarageScreen != nullptr) {
          g_GarageScreen->Open();
          // The screen comes back when the garage closes (step 4 below).
          screen.garageReturn = 1;
        } else {
          // mend: with no garage screen the session screen stepped aside for good and
          // the player was left without buttons; it comes straight back.
          screen.SetGarageOpen(0);
        }
        break;
      case scr_SessionPause::kDoubleSpeed:
        screen.shownAt = 0.0f;
        if (!screen.fast) {
          screen.fast = 1;
          SetStepsPerTick(2);
          sim.SetCollisions(0);
          sv_ReplayRecorder::Get()->SetEnabled(0);
        } else {
          screen.fast = 0;
          SetStepsPerTick(1);
          sim.SetCollisions(1);
          sv_ReplayRecorder::Get()->SetEnabled(1);
        }
        break;
      case scr_SessionPause::kSkipToEnd:
        screen.shownAt = 0.0f;
        screen.skip = 1;
        screen.Refresh();
        SetStepsPerTick(30);
        sim.SetCollisions(0);
        sv_ReplayRecorder::Get()->SetEnabled(0);
        server.CloseSession();
        snd_Interface::Get()->PlayFrontEndLoop(kFrontEndLoop);
        break;
      case scr_SessionPause::kEndSession:
        snd_Interface::Get()->StopFrontEnd(kFrontEndLoop);
        screen.skip = 0;
        screen.Refresh();
        screen.shownAt = 0.0f;
        if (!state.timeUp) server.EndSession();
        screen.fast = 0;
        SetStepsPerTick(1);
        SetMode(0);
        state.timeUp = 1;
        screen.garageReturn = 0;
        if (sys_Application* app = sys_Application::Get()) app->SetSessionEnd(1);
        break;
      default:
        screen.shownAt = 0.0f;
        break;
    }
  } else if (screen.garageReturn && g_GarageScreen != nullptr && screen.GarageOpen() && !g_GarageScreen->IsOpen()) {
    // Back from the garage.
    screen.SetGarageOpen(0);
  }
  screen.choice = scr_SessionPause::kNone;
}
