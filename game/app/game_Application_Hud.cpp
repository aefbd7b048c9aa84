// The HUD command: the one-player HUD's gauges, the fader and a list menu over a still
// frame, driven by the pads (an --input-script pad headless).
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "core/console/con_Refusals.h"
#include "core/input/evt_EventQueue.h"
#include "core/input/evt_EventSystem.h"
#include "core/input/inp_PadManager.h"
#include "core/system/Region.h"
#include "core/system/sys_FrameTimer.h"
#include "core/text/loc_StringTable.h"
#include "game/app/HiddenMenu.h"
#include "game/app/game_Application.h"
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "hud/display/hud_DisplayMode.h"
#include "hud/gui/gui_Layer.h"
#include "hud/menus/menu_RaceMenu.h"
#include "hud/hud_Fader.h"
#include "hud/hud_PlayerHud.h"
#include "hud/hud_Resources.h"
#include "render/camera/cam_Manager.h"
#include "render/camera/cam_SceneCamera.h"
#include "render/device/Renderer.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Renderable.h"
#include "render/scene/scn_Scene.h"
#include "world/skinned/sko_Manager.h"
#include "world/skinned/sko_PitCrew.h"

namespace {

// The still frame the overlays lie on: sky, grass and a road (layer 0).
class HudBackdrop : public scn_Renderable {
 public:
  HudBackdrop() : scn_Renderable(0) {}
  void Draw() override {
    gfx_Draw* d = gfx_Draw::Get();
    d->FillRect(0xFF4A78B0, 0.0f, 0.0f, 512.0f, 200.0f);
    d->FillRect(0xFF2E6B2A, 0.0f, 200.0f, 512.0f, 312.0f);
    d->FillRect(0xFF5A5A5A, 160.0f, 200.0f, 192.0f, 312.0f);
    d->FillRect(0xFFE0E0E0, 252.0f, 220.0f, 8.0f, 292.0f);
  }
};

// A run through the gears: the revs climb from 8,000 to 18,000 once a second in each
// gear, the speed rises and the fuel (2 a lap) runs down.
void ScriptedCar(hud_PlayerHud::Readout& r, long frame) {
  const long inGear = frame % 60;
  r.gear = 1 + static_cast<int>((frame / 60) % 6);
  r.rpm = 8000.0f + static_cast<float>(inGear) * 170.0f;
  r.maximumRpm = 18000.0f;
  r.speed = 12.0f + static_cast<float>(frame) * 0.1f;
  r.fuel = 6.0f - static_cast<float>(frame) * 0.005f;
  if (r.fuel < 0.0f) r.fuel = 0.0f;
  r.fuelPerLap = 2.0f;
  r.raceMs = static_cast<int>(frame * 1000 / 60);
}

void DrawnFrame() {
  evt_EventQueue* queue = evt_EventQueue::Get();
  evt_EventSystem::Get()->Poll(queue);
  evt_EventSystem::Get()->Dispatch(queue);
  cam_Manager* cameras = cam_Manager::Get();
  cameras->Update(1.0f / 60.0f);
  cameras->RenderFrame();
  cameras->PostRender();
}

}  // namespace

int game_Application::CmdPitBoard(int argc, char** argv) {
  char* end = nullptr;
  const long kind = argc == 2 ? std::strtol(argv[1], &end, 10) : -1;
  if (argc != 2 || end == argv[1] || *end != '\0' || kind < 0 || kind > 7) {
    Con_Refuse("usage: pitboard KIND (0 to 7)");
    return 0;
  }
  if (Client() == nullptr) {
    Con_Refuse("pitboard: no race session");
    return 0;
  }
  Client()->PitBoardRequest(static_cast<int>(kind));
  return 0;
}

int game_Application::CmdPitCrew(int argc, char** argv) {
  const bool hold = argc == 2 && std::strcmp(argv[1], "hold") == 0;
  if (argc > 2 || (argc == 2 && !hold)) {
    Con_Refuse("usage: pitcrew [hold]");
    return 0;
  }
  cl_GameClient* client = Client();
  cl_Car* car = client != nullptr ? client->FindPlayerCar(0) : nullptr;
  if (car == nullptr) {
    Con_Refuse("pitcrew: no race session with a player's car");
    return 0;
  }
  sko_PitCrew* crew = sko_Manager::MakePitCrew(client);
  crew->SetCarParts(car->Id(), hold ? 6 : 5, -1);
  crew->BeginStopById(car->Id());
  std::printf("pitcrew: a stop of kind %d for car %d\n", crew->Kind(), car->Id());
  return 0;
}

int game_Application::CmdHud(int argc, char** argv) {
  char* end = nullptr;
  const long frames = argc == 2 ? std::strtol(argv[1], &end, 10) : -1;
  if (argc != 2 || end == argv[1] || *end != '\0' || frames < 40 || frames > 100000) {
    Con_Refuse("usage: hud FRAMES (40 to 100000)");
    return 0;
  }
  // The texts come from the region's language list, as the front end's boot loads it.
  loc_StringTable::Get()->LoadFile(g_Region == 2 ? "Resource\\LanguageJ.txt" : "Resource\\Languages.txt");
  hud_Resources::Get()->Preload();
  HudBackdrop* backdrop = new HudBackdrop;
  cam_SceneCamera* camera = new cam_SceneCamera("hud");
  cam_Manager* cameras = cam_Manager::Get();
  cameras->Add(camera);
  cameras->Select(camera);
  hud_PlayerHud* hud = new hud_PlayerHud;
  hud_DisplayMode::Get()->SetHud(hud);
  hud_DisplayMode::Get()->SetMode(2);
  hud_Fader* fader = new hud_Fader;  // starts black and clears in 20 frames
  int previousStart = 0;
  long frame = 0;
  bool quit = false;
  for (; frame < frames && !quit && Quit() == 0; ++frame) {
    if (frame == frames - 20) fader->FadeOut();
    ScriptedCar(hud->m_Readout, frame);
    DrawnFrame();
    // Start (pad 0) pauses: the list menu runs its modal loop over the frozen frame.
    const int start = inp_PadManager::Get()->Pressed(0, 14);
    if (start && !previousStart && fader->m_pInputSink == nullptr) {
      gui_PadPort = 0;
      gui_WheelIndex = 0;
      // The pause menu of a one-player quick race, then the question or the notice that
      // the race's pause loop puts after its codes.
      menu_RaceState race;
      race.gameType = 5;
      race.sessionKind = 7;
      menu_RaceMenu* menu = new menu_RaceMenu(race, 0, 0);
      const int code = menu->Run();
      delete menu;
      std::printf("hud: frame %ld, the pause menu gave code %d\n", frame, code);
      if (code == 7) {
        menu_Confirm* confirm = new menu_Confirm;
        quit = confirm->Run() == 1;
        delete confirm;
      } else if (code == 13) {
        // The hidden menu's actions find no race here and do nothing.
        menu_RunTree(&g_HiddenMenu, this, race.sessionKind);
      } else if (code == 0) {
        menu_Notice* notice = new menu_Notice;
        notice->Run();
        delete notice;
      }
    }
    previousStart = start;
  }
  if (quit) {
    fader->FadeOut();
    for (int i = 0; i < 20; ++i) DrawnFrame();
  }
  std::printf("hud: %ld frames, fader at %.2f\n", frame, static_cast<double>(fader->m_Alpha));
  delete fader;
  hud_DisplayMode::Destroy();
  cameras->Remove(camera);
  delete camera;
  delete backdrop;
  hud_Resources::Get()->ReleaseAll();
  return 0;
}
