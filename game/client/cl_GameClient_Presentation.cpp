// The game client's presentation messages: the director's presentation in place of the
// player camera, the instant replay, the end of the weekend's introduction, the HUD's
// display mode and the fades (the rail camera's is in cl_GameClient_Cameras.cpp).
#include "core/input/inp_PadManager.h"
#include "core/input/inp_WheelManager.h"
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "hud/display/hud_DisplayMode.h"
#include "hud/hud_Fader.h"
#include "render/camera/cam_Manager.h"
#include "server/net/net_MessageReader.h"
#include "server/race/race_GrandPrix.h"
#include "soundclient/snd_Interface.h"
#include "tv/camera/cam_PlayerView.h"
#include "tv/camera/cam_RaceDirector.h"
#include "tv/director/tv_Director.h"

int cl_GameClient::LocalPlayers() const {
  return m_pRaceDescription != nullptr && m_pRaceDescription->players == 2 ? 2 : 1;
}

void cl_GameClient::OnDirectorMode(net_MessageReader&) {
  snd_Interface* sound = snd_Interface::Get();
  if (m_DirectorMode) {
    if (m_pFader != nullptr) m_pFader->FadeIn();
    // mend: the TV director's branch was missing (the player camera came back under a
    // broadcast too). With a director its captions come back and the leader is viewed;
    // without one the player camera comes back and the pads rumble again.
    if (m_pTvDirector != nullptr) {
      m_pTvDirector->SetHidden(0);
      for (int i = 0; i < m_CarCount; ++i) {
        if (m_Cars[i]->RacePosition() != 0) continue;
        SetViewedCar(0, m_Cars[i]);
        break;
      }
    } else {
      if (m_pPlayerCamera != nullptr) cam_Manager::Get()->Select(m_pPlayerCamera);
      inp_PadManager::Get()->SetVibration(0);
      inp_WheelManager::Get()->SetForcePause(0);
    }
    sound->SetPresentationView(0);
    sound->StartCarSounds();
    sound->SetEffectsScale(100);
  } else {
    inp_PadManager::Get()->SetVibration(1);
    inp_WheelManager::Get()->SetForcePause(1);
    if (m_pDirectorCamera != nullptr) cam_Manager::Get()->Select(m_pDirectorCamera);
    sound->SetPresentationView(1);
  }
  m_DirectorMode = !m_DirectorMode;
  // mend: nothing set the flag the TV director starts hidden by, so a director made
  // while the presentation runs showed its captions over it; the captions stay hidden
  // while director mode is on.
  SetTvHidden(m_DirectorMode);
}

void cl_GameClient::OnReplayRequested(net_MessageReader& reader) {
  reader.ReadInt();  // the client's index
  const int player = reader.ReadInt() != 0 ? 1 : 0;
  const int other = 1 - player;
  const bool two = LocalPlayers() == 2;
  if (!m_ReplayActive) {
    // The replay starts: its views, the replay HUD, the viewed cars kept.
    if (m_pPlayerCamera != nullptr) m_pPlayerCamera->UseReplayViews();
    hud_DisplayMode::Get()->SetMode(3);
    if (m_ViewedCar[player] != nullptr) {
      m_SavedViewedCar[player] = m_ViewedCar[player];
      if (two) m_SavedViewedCar[other] = m_ViewedCar[other];
      ApplyReplaySchemes(player);
    }
    m_ReplayPlayer = player;
    if (m_pDirectorCamera != nullptr) {
      cam_Manager::Get()->Select(m_pDirectorCamera);
      if (cl_Car* own = FindPlayerCar(player)) m_pDirectorCamera->SetTarget(0, own);
    }
    snd_Interface::Get()->SetReplayActive(1);
    // The broadcast steps back while the replay runs and takes no notes of its laps.
    if (m_pTvDirector != nullptr) m_pTvDirector->SetHiddenByServer(1);
    m_ReplayActive = 1;
    return;
  }
  // The replay ends: a player who looked at another car sees their own again.
  snd_Interface::Get()->SetReplayActive(0);
  if (m_ViewedCar[player] != m_SavedViewedCar[player]) SetViewedCar(player, FindPlayerCar(player));
  if (two && m_ViewedCar[other] != m_SavedViewedCar[other]) SetViewedCar(other, FindPlayerCar(other));
  ApplyControlSchemes();
  // mend: the race's own presentation came back whether or not the TV director ran it;
  // a broadcast race goes back to the director's views, camera and no HUD.
  if (m_pTvDirector != nullptr) {
    m_pTvDirector->SetHiddenByServer(0);
    if (m_pPlayerCamera != nullptr) m_pPlayerCamera->UseDirectorViews();
    if (m_pDirectorCamera != nullptr) cam_Manager::Get()->Select(m_pDirectorCamera);
    hud_DisplayMode::Get()->SetMode(0);
  } else {
    if (m_pPlayerCamera != nullptr) m_pPlayerCamera->UseRaceViews();
    hud_DisplayMode::Get()->SetMode(2);
    if (m_pPlayerCamera != nullptr) cam_Manager::Get()->Select(m_pPlayerCamera);
  }
  m_ReplayActive = 0;
}

void cl_GameClient::OnSessionScreenMode(net_MessageReader& reader) { reader.ReadInt(); }

void cl_GameClient::OnIntroductionOver(net_MessageReader&) {
  // The weekend's introduction is over: it goes, and every local player views their own
  // car.
  EndWeekendIntro();
  m_IntroductionOver = 1;
  for (int p = 0; p < LocalPlayers(); ++p) {
    for (int i = 0; i < m_CarCount; ++i) {
      cl_Car* car = m_Cars[i];
      if (car->Controller() >= 0 && car->LocalPlayer() == p) {
        SetViewedCar(p, car);
        break;
      }
    }
  }
  snd_Interface::Get()->CallInt(snd::kEndPresentation, 0);
}

void cl_GameClient::OnHudOn(net_MessageReader&) { hud_DisplayMode::Get()->SetMode(2); }

void cl_GameClient::OnHudOff(net_MessageReader&) { hud_DisplayMode::Get()->SetMode(0); }

void cl_GameClient::OnHudMode(net_MessageReader& reader) { hud_DisplayMode::Get()->SetMode(reader.ReadInt()); }

void cl_GameClient::OnDirectorCamera(net_MessageReader&) { ShowDirectorCamera(); }

void cl_GameClient::OnFadeOut(net_MessageReader&) {
  if (m_pFader != nullptr) m_pFader->FadeOut();
}
