// The pause loop: the race frozen while the pause menu and its questions run their own
// frames, then the action chosen, and the race's clocks and effects let go again.
#include <cstdio>

#include "core/console/con_Console.h"
#include "core/input/inp_PadManager.h"
#include "core/input/inp_WheelManager.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "game/app/HiddenMenu.h"
#include "game/app/game_Application.h"
#include "game/app/menu_Options.h"
#include "game/app/ta_TimeAttack.h"
#include "game/car/whl_WheelRenderer.h"
#include "game/client/cl_GameClient.h"
#include "hud/display/hud_DisplayMode.h"
#include "hud/gui/gui_Layer.h"
#include "hud/hud_Fader.h"
#include "hud/menus/menu_RaceMenu.h"
#include "platform/machine/Traces.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/sv_RaceState.h"
#include "server/race/sv_ReplayRecorder.h"
#include "server/race/sv_Simulator.h"
#include "server/race/vantrasv_Server.h"
#include "soundclient/snd_Interface.h"
#include "tv/director/tv_Director.h"
#include "world/particles/part_Manager.h"
#include "world/skinned/sko_Timer.h"
#include "world/weather/wx_Weather.h"

namespace {

// The words of the controlled car's driver record that an instant replay would
// overwrite (its state, mode and phase), kept for the whole program; 0, 0, 2 before
// the first save.
int s_KeptDriverWords[3] = {0, 0, 2};

bool ReplayPlaying() { return sv_ReplayRecorder::Get()->IsPlaying() != 0; }

// Every frozen clock and effect of the race, in one direction.
void FreezeEffects(int paused) {
  if (whl_WheelRenderer* wheels = whl_WheelRenderer::Made()) wheels->SetPaused(paused);
  if (part_Manager* particles = part_Manager::Made()) particles->SetPaused(paused);
  if (sko_Timer* clock = sko_Timer::Get()) clock->SetPaused(paused);
  wx_Weather::Get()->SetPaused(paused);
}

}  // namespace

vantrasv_CarDynamics* game_Application::FindPlayerCar(int player) const {
  if (m_pServer == nullptr) return nullptr;
  for (vantrasv_CarDynamics* car : m_pServer->Simulator().Cars()) {
    if (car->Controller() >= 0 && car->PlayerIndex() == player) return car;
  }
  return nullptr;
}

void game_Application::RebindControls() {
  if (m_pClient != nullptr) m_pClient->ApplyControlSchemes();
}

void game_Application::CheckSessionEnd() {
  if (m_pServer != nullptr) m_pServer->SchedulePlayerEvent();
}

void game_Application::RestartTestSession() {
  m_RestartRequest = 1;
  if (m_pServer != nullptr) m_pServer->CmdRestart();
}

int game_Application::AskConfirm() {
  menu_Confirm* confirm = new menu_Confirm;
  const int answer = confirm->Run();
  delete confirm;
  return answer;
}

void game_Application::ShowNotice() {
  menu_Notice* notice = new menu_Notice;
  notice->Run();
  delete notice;
}

void game_Application::PauseLoop(int player, int) {
  if (PauseAllowed() == 0 || m_pServer == nullptr || m_pClient == nullptr) return;
  const int port = player != 0 ? 1 : 0;
  const bool onWheel = g_Options.controller[port] == 1;
  // mend: the loop returned whenever no pad was in the pausing player's port, so a player
  // with only a wheel could not pause, and a device pulled out mid-race did not pause
  // the game (the car drove on with its last controls). The guard looks at the device
  // the menus follow, and returns only when that device was never there in this run
  // (nothing could ever close the menu: runs without pads); one that was there and has
  // been pulled out pauses, and its menu waits for it to come back.
  const int everThere = onWheel ? inp_WheelManager::Get()->DeviceType(port) : inp_PadManager::Get()->DeviceType(port);
  if (everThere == 0 && m_PresetPauseCode < 0) return;
  m_Paused = 1;
  // The menus follow the pausing player's pad, or wheel when its options say so.
  const int savedPad = gui_PadPort;
  const int savedWheel = gui_WheelIndex;
  if (onWheel) {
    gui_WheelIndex = port;
    gui_PadPort = -1;
  } else {
    gui_PadPort = port;
    gui_WheelIndex = -1;
  }
  con_Console* console = con_Console::Get();
  console->Bind("p", "root", "unpause");
  const race_GrandPrix* clientRace = m_pClient->RaceDescription();
  m_PausePlayer = clientRace != nullptr && clientRace->players == 2 ? player : 0;

  // Freeze the race.
  snd_Interface::Get()->SetPaused(1, 0);
  if (tv_Director* director = m_pClient->TvDirector()) director->SetHidden(1);
  inp_PadManager::Get()->SetVibration(1);
  inp_WheelManager::Get()->SetForcePause(1);
  inp_PadManager::Get()->Reset(0);
  inp_PadManager::Get()->Reset(1);
  inp_WheelManager::Get()->Reset(0);
  inp_WheelManager::Get()->Reset(1);
  FreezeEffects(1);
  m_pServer->SetPaused(1);
  m_pClient->SetPaused(1);
  m_pClient->StopRumble();

  bool inputResumes = !ReplayPlaying();
  bool quitChosen = false;
  for (bool done = false; !done && m_pServer != nullptr;) {
    vantrasv_CarDynamics* car = FindPlayerCar(m_PausePlayer != 0 ? 1 : 0);
    const bool playerDriving = car != nullptr && car->Tracking() != nullptr && car->Tracking()->state == 0;
    const race_GrandPrix* race = m_pServer->RaceState().grandPrix;
    const int kind = race != nullptr ? race->kind : 0;
    bool restartAllowed;
    if ((kind >= 1 && kind <= 6) || kind == 8) {
      restartAllowed = true;
    } else if (kind == 9 || kind == 10) {
      restartAllowed = false;
    } else {
      restartAllowed = !m_pServer->RaceState().AnyPlayerClassified();
    }
    menu_RaceState state;
    state.gameType = race != nullptr ? race->gameType : 0;
    state.sessionKind = kind;
    state.playerCount = race != nullptr ? race->players : 1;
    state.replayPlaying = ReplayPlaying() ? 1 : 0;
    state.recordedTicks = sv_ReplayRecorder::Get()->RecordedTicks();
    int code = m_PresetPauseCode;
    m_PresetPauseCode = -1;
    if (code < 0) {
      menu_RaceMenu* menu = new menu_RaceMenu(state, playerDriving ? 1 : 0, restartAllowed ? 1 : 0);
      if (host::TracesOn()) {
        std::printf("Pause menu: rows");
        for (int i = 0; i < menu->Count(); ++i) std::printf(" %d", menu->ItemTexts()[i]);
        std::printf("\n");
      }
      code = menu->Run();
      delete menu;
    }
    if (host::TracesOn()) std::printf("Pause menu: action %d\n", code);
    switch (code) {
      case 0:
        done = true;
        break;
      case 1: {
        const int answer = AskConfirm();
        if (answer == 0) {
          SetQuit(0);
          break;
        }
        if (answer != 1) break;
        m_pClient->StopRumble();
        Tick(0);
        SetPauseAllowed(0);
        FadeOut();
        RebindControls();
        snd_Interface::Get()->RestartRace();
        // mend: a restarted presented race kept the abandoned run's leader lap, fastest
        // car, retired list, pit counts and final-lap mode; the director starts afresh.
        if (tv_Director* director = m_pClient->TvDirector()) director->ResetAfterRestart();
        if (kind == 8) {
          RestartTestSession();
        } else if (kind == 9) {
          m_RestartRequest = 1;
        } else if (kind >= 1 && kind <= 7) {
          m_pServer->CmdRestart();
        }
        FadeIn();
        Tick(1);
        SetPauseAllowed(1);
        if ((kind == 7 || kind == 8 || kind == 9) && state.gameType != 0) hud_DisplayMode::Get()->ShowHud();
        done = true;
        break;
      }
      case 2: {
        if (!restartAllowed) break;
        if (hud_Fader* fader = m_pClient->Fader()) {
          fader->m_Alpha = 1.0f;
          fader->FadeIn();
        }
        if (!ReplayPlaying()) snd_Interface::Get()->HoldSpeechOnResume();
        vantrasv_CarDynamics* controlled = m_pServer->GetControlledCar(0);
        ai_Tracking* record = controlled != nullptr ? controlled->Tracking() : nullptr;
        if (record != nullptr && !ReplayPlaying()) {
          s_KeptDriverWords[0] = record->state;
          s_KeptDriverWords[1] = record->mode;
          s_KeptDriverWords[2] = record->phase;
        }
        m_pServer->RequestReplay(player);
        if (ReplayPlaying()) {
          sv_ReplayRecorder::Get()->Tick();
          SetPauseAllowed(0);
          Tick(1);
          m_pServer->Simulator().Pause();
          if (hud_Fader* fader = m_pClient->Fader()) fader->m_Alpha = fader->m_Target = 0.0f;
          ShowNotice();
          m_pServer->Simulator().Resume();
          SetPauseAllowed(1);
          inputResumes = true;
        }
        if (record != nullptr && !ReplayPlaying()) {
          record->state = s_KeptDriverWords[0];
          record->mode = s_KeptDriverWords[1];
          record->phase = s_KeptDriverWords[2];
        }
        done = true;
        break;
      }
      case 4:
        // mend: the end-of-turn row only left the loop; it ends the turn of a time
        // attack taken in turns (the runner hands the car to the next player).
        ta_TimeAttack::EndTurn(this);
        done = true;
        break;
      case 5: {
        // mend: the options menu ran whatever drove the car and the loop always ended.
        // It runs only while the player drives; the notice follows in every case, and
        // without the options menu the pause menu comes back.
        if (playerDriving) {
          menu_Options* options = new menu_Options(this, state.playerCount == 2 ? 1 : 0, m_PausePlayer);
          options->Run();
          delete options;
        }
        ShowNotice();
        done = playerDriving;
        break;
      }
      case 6: {
        menu_OptionMenu* sound = nullptr;
        if (g_Region == 1 && state.gameType == 5) {
          sound = new menu_SoundOptionsAlt(this);
        } else {
          sound = new menu_SoundOptions(this);
        }
        sound->Run();
        delete sound;
        ShowNotice();
        done = true;
        break;
      }
      case 11: {
        menu_DirectorOptions* director = new menu_DirectorOptions(this);
        director->Run();
        delete director;
        done = true;
        break;
      }
      case 7: {
        const int answer = AskConfirm();
        if (answer == 0) {
          SetQuit(0);
          break;
        }
        if (answer != 1) break;
        SetQuit(1);
        quitChosen = true;
        if (ReplayPlaying()) m_pServer->RequestReplay(player);
        m_pServer->EndSession();
        inputResumes = false;
        done = true;
        break;
      }
      case 10: {
        const int answer = AskConfirm();
        if (answer == 0) {
          SetQuit(0);
          break;
        }
        if (answer == 1) {
          CheckSessionEnd();
          done = true;
        }
        break;
      }
      case 9:
        // No menu row gives this code; the garage command and callers of the loop do.
        RunGarage();
        done = true;
        break;
      case 13:
        menu_RunTree(&g_HiddenMenu, this, kind);
        done = true;
        break;
      default:
        done = true;
        break;
    }
  }

  // Let the race go again.
  inp_PadManager::Get()->Reset(0);
  inp_PadManager::Get()->Reset(1);
  inp_WheelManager::Get()->Reset(0);
  inp_WheelManager::Get()->Reset(1);
  if (inputResumes) {
    inp_PadManager::Get()->SetVibration(0);
    inp_WheelManager::Get()->SetForcePause(0);
  }
  gui_PadPort = savedPad;
  gui_WheelIndex = savedWheel;
  snd_Interface::Get()->SetPaused(0, quitChosen ? 1 : 0);
  if (m_pClient != nullptr) {
    if (tv_Director* director = m_pClient->TvDirector()) director->SetHidden(0);
  }
  FreezeEffects(0);
  if (m_pServer != nullptr) m_pServer->SetPaused(0);
  if (m_pClient != nullptr) {
    m_pClient->SetPaused(0);
    m_pClient->SetLastPauseTime(m_pClient->GetTime());
  }
  console->Bind("p", "root", "pause");
  m_Paused = 0;
}
