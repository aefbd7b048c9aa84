// The debug start-up (the "debug" variable set): a session with nothing in it watched
// through the orbiting debug camera, driven by the console script "debug.ini"; and the
// "skintest" command, which makes skinned trackside figures on their own.
#include <cstdio>
#include <cstring>

#include "core/console/con_Console.h"
#include "game/app/game_Application.h"
#include "game/client/cl_GameClient.h"
#include "render/camera/cam_Manager.h"
#include "render/camera/cam_Orbiter.h"
#include "render/model/Animation.h"
#include "server/physics/sim_Setup.h"
#include "server/race/info_DriverList.h"
#include "server/race/info_TeamList.h"
#include "server/race/info_TrackList.h"
#include "soundclient/snd_Interface.h"
#include "world/skinned/sko_Manager.h"
#include "world/skinned/sko_Model.h"

namespace {

// The figures of "skintest manager": kept until the command makes them again, so that a
// second call does not lose the first ones.
sko_Model* s_ManagerFigures[3] = {};

}  // namespace

void game_Application::RunDebugStartUp() {
  LoadRaceAssets();
  info_TrackList::Get();
  info_TeamList::Get();
  info_DriverList::Get();
  RunDebugSession();
}

void game_Application::RunDebugSession() {
  RegisterTrackEventHandlers();
  snd_Settings settings = {};
  settings.masterLeft = settings.masterRight = 16383;
  settings.effectsVolume = settings.effectsVolumeCopy = 50;
  settings.musicLeft = settings.musicRight = 16383;
  snd_RaceSetup setup = {};
  setup.warningsOn = setup.option2 = setup.pitMessagesOn = setup.option4 = setup.option5 = 1;
  snd_Interface* sound = snd_Interface::Get();
  sound->SetLanguage(0);
  sound->StartFreeDrive(settings, setup, 0, 0);
  NewSession();
  cam_Orbiter* orbiter = new cam_Orbiter;
  cam_Manager* cameras = cam_Manager::Get();
  cameras->Add(orbiter);
  cameras->SelectByName("orbiter");
  sim_Setup::Get();
  if (con_Console::Get()->ExecFile("debug.ini") < 0) std::printf("Debug session: no debug.ini\n");
  const cam_Camera* current = cameras->GetCurrent();
  std::printf("Debug session: camera \"%s\" watches until quit\n", current != nullptr ? current->GetName() : "none");
  while (!Quit()) Tick(1);
  cameras->Remove(orbiter);
  delete orbiter;
}

int game_Application::CmdSkinTest(int argc, char** argv) {
  if (argc < 2) return 0;
  sko_Manager::EnsureTimer();
  if (std::strcmp(argv[1], "test") == 0) {
    sko_Model* figure = new sko_Model("pitguyfast");
    figure->m_Visible = 1;
    figure->PlayAnimation(14, kAnimLoop);
    delete figure;
  } else if (std::strcmp(argv[1], "podium") == 0) {
    static constexpr int kFinishers[3] = {5, 2, 8};
    if (m_pClient != nullptr) {
      m_pClient->ShowPodium(nullptr, kFinishers);
    } else {
      std::printf("skintest podium: no session\n");
    }
  } else if (std::strcmp(argv[1], "manager") == 0) {
    static constexpr const char* kNames[3] = {"manager", "mic", "clipboard"};
    for (int i = 0; i < 3; ++i) {
      delete s_ManagerFigures[i];
      s_ManagerFigures[i] = new sko_Model(kNames[i]);
      s_ManagerFigures[i]->m_Visible = 1;
      s_ManagerFigures[i]->PlayAnimation(0, kAnimLoop);
    }
  }
  return 0;
}

void game_Application::ForgetSkinTest() {
  for (sko_Model*& figure : s_ManagerFigures) figure = nullptr;
}
