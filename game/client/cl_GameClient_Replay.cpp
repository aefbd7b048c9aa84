// The game client's side of the instant replay's director strip: what the strip reads of
// the client (the replay's requester, the fader, the recording's progress, the player
// camera's view), and the developer command "replay".
#include <cstdio>

#include "core/console/con_Console.h"
#include "core/console/con_Function.h"

#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "hud/display/hud_DisplayMode.h"
#include "hud/hud_CarView.h"
#include "hud/hud_DirectorBar.h"
#include "server/physics/sim_Setup.h"
#include "server/race/info_Driver.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/sv_ReplayRecorder.h"
#include "server/race/vantrasv_Server.h"
#include "tv/camera/cam_PlayerView.h"

namespace {

class ReplayStrip : public hud_ReplaySource {
 public:
  explicit ReplayStrip(cl_GameClient* client) : m_pClient(client) {}
  int Requester() const override { return m_pClient->ReplayPlayer() == 1 ? 1 : 0; }
  int LocalPlayers() const override {
    const race_GrandPrix* description = m_pClient->RaceDescription();
    return description != nullptr && description->players == 2 ? 2 : 1;
  }
  hud_Fader* Fader() const override { return m_pClient->Fader(); }
  void Progress(int* position, int* total) const override {
    // The server's instant-replay recorder, while a race runs; else an empty recording.
    *position = 0;
    *total = 0;
    if (vantrasv_Server::Get() != nullptr) sv_ReplayRecorder::Get()->Progress(position, total);
  }
  int ViewModeTextId() const override {
    cam_PlayerView* camera = m_pClient->PlayerCamera();
    hud_CarView* view = camera != nullptr ? camera->GetCarView(Requester()) : nullptr;
    return view != nullptr ? view->GetViewModeTextId() : 0;
  }
  const char* FollowedDriver() const override {
    const cl_Car* car = m_pClient->GetViewedCar(Requester());
    const sim_SetupEntry* entry = car != nullptr ? car->Entry() : nullptr;
    return entry != nullptr && entry->driver != nullptr ? entry->driver->initname : "";
  }

 private:
  cl_GameClient* m_pClient;
};

}  // namespace

void cl_GameClient::RegisterReplayStrip() {
  m_pReplayStrip = new ReplayStrip(this);
  hud_DirectorBar::SetSource(m_pReplayStrip);
  // A developer command of the game's own zone, for the client's life.
  con_Console::Get()->Add(new con_MemberFunction<cl_GameClient>("root", "replay", this, &cl_GameClient::CmdReplay));
}

void cl_GameClient::UnregisterReplayStrip() {
  con_Console::Get()->Remove("root", "replay");
  if (hud_DirectorBar::Source() == m_pReplayStrip) hud_DirectorBar::SetSource(nullptr);
  delete m_pReplayStrip;
  m_pReplayStrip = nullptr;
}

int cl_GameClient::CmdReplay(int, char**) {
  vantrasv_Server* server = vantrasv_Server::Get();
  if (server == nullptr) {
    std::printf("replay: there is no race\n");
    return 0;
  }
  // The pause menu's request for player 0; the strip goes up with it and comes down
  // with a second request.
  server->RequestReplay(0);
  hud_DisplayMode* mode = hud_DisplayMode::Get();
  const bool up = mode->DirectorStrip() == nullptr;
  mode->SetMode(up ? hud_DisplayMode::kReplay : hud_DisplayMode::kShow);
  std::printf("replay: the director strip is %s\n", mode->DirectorStrip() != nullptr ? "up" : "down");
  return 0;
}
