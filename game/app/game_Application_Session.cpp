// Race sessions and the frame tick.
#include <cstdio>
#include <cstdlib>

#include "core/input/evt_EventQueue.h"
#include "core/input/evt_EventSystem.h"
#include "core/system/sys_FrameTimer.h"
#include "game/app/game_Application.h"
#include "game/client/cl_GameClient.h"
#include "render/camera/cam_Manager.h"
#include "server/net/net_LoopbackClientTransport.h"
#include "server/net/net_LoopbackServerTransport.h"
#include "server/net/net_Object.h"
#include "server/net/net_ServerList.h"
#include "server/race/vantrasv_Server.h"
#include "soundclient/snd_SoundSourceList.h"

int g_BroadcastCount = 0;

void game_Application::NewSession() {
  SetState(1);
  EndSession();
  net_LoopbackServerTransport* transport = new net_LoopbackServerTransport;
  m_pServer = new vantrasv_Server(transport, m_pSessionName, "Vantra Game", 8, 1);
  net_ServerList* list =
      new net_ServerList(new net_LoopbackClientTransport(transport->Inbound(), transport->Outbound()), m_pSessionName);
  m_pClient = new cl_GameClient(new net_LoopbackClientTransport(transport->Inbound(), transport->Outbound()), list);
  m_pClient->QuickConnect(0, nullptr);
  // One exchange without a frame: the client sends, the server takes the connection
  // and answers, the client takes its index.
  m_pClient->Update(0.0f);
  m_pServer->Receive();
  m_pServer->Frame();
  m_pClient->Receive();
}

void game_Application::EndSession() {
  delete m_pServer;
  m_pServer = nullptr;
  delete m_pClient;
  m_pClient = nullptr;
}

float game_Application::RaceTime() const { return m_pServer != nullptr ? m_pServer->Clock() : 0.0f; }

void game_Application::Tick(int draw) {
  if (m_pServer != nullptr) m_Now = m_pServer->Clock();
  evt_EventQueue* queue = evt_EventQueue::Get();
  evt_EventSystem::Get()->Poll(queue);
  evt_EventSystem::Get()->Dispatch(queue);
  // The pre-update: every controlled object writes its controls, then the client's
  // area goes to the server.
  if (m_pClient != nullptr) m_pClient->Update(m_Now - m_Prev);
  if (m_pServer != nullptr) {
    m_pServer->Receive();
    RunSteps();
    BroadcastEntities();
    m_pServer->Frame();
  }
  if (m_pClient != nullptr) {
    m_pClient->Receive();
    if (Render() && draw) {
      cam_Manager* cameras = cam_Manager::Get();
      cameras->Update(m_Now - m_Prev);
      cameras->RenderFrame();
      cameras->PostRender();
      snd_SoundSourceList::Get()->UpdateAll();
    }
  }
  m_Prev = m_Now;
}

void game_Application::TickLight(int draw) {
  if (m_pServer != nullptr) m_Now = m_pServer->Clock();
  evt_EventQueue* queue = evt_EventQueue::Get();
  evt_EventSystem::Get()->Poll(queue);
  evt_EventSystem::Get()->Dispatch(queue);
  if (m_pServer != nullptr) {
    m_pServer->Receive();
    RunSteps();
    BroadcastEntities();
    m_pServer->Frame();
  }
  if (m_pClient != nullptr) {
    m_pClient->Receive();
    if (Render() && draw) {
      cam_Manager* cameras = cam_Manager::Get();
      cameras->Update(m_Now - m_Prev);
      cameras->RenderFrame();
      snd_SoundSourceList::Get()->UpdateAll();
    }
  }
  m_Prev = m_Now;
}

void game_Application::RunSteps() {
  // The frame's steps: the count passes through the server's steps-per-frame word.
  m_pServer->SetStepsPerFrame(static_cast<float>(m_StepsPerTick));
  m_StepsPerTick = static_cast<int>(m_pServer->StepsPerFrame());
}

void game_Application::BroadcastEntities() {
  for (int c = 0; c < m_pServer->ClientCount(); ++c) {
    const net_ClientSlot* slot = m_pServer->ClientSlot(c);
    if (slot == nullptr || !slot->active) continue;
    for (int i = 0; i < net_Server::kObjectSlots; ++i) {
      if (net_Object* object = m_pServer->GetObject(i)) object->WriteState(*slot->pArea);
    }
  }
  ++g_BroadcastCount;
}

void game_Application::FadeIn() {}

void game_Application::FadeOut() {}

int game_Application::CmdRunSession(int argc, char** argv) {
  char* end = nullptr;
  const long frames = argc == 2 ? std::strtol(argv[1], &end, 10) : -1;
  if (argc != 2 || end == argv[1] || *end != '\0' || frames < 0 || frames > 1000000) {
    std::printf("usage: runsession FRAMES (a whole number from 0 to 1000000)\n");
    return 0;
  }
  NewSession();
  for (long i = 0; i < frames; ++i) Tick(1);
  std::printf("Session of %ld frames: client %d, game time %.3f s, %d entity broadcasts\n", frames,
              m_pClient->ClientIndex(), static_cast<double>(sys_FrameTimer::GetTime()), g_BroadcastCount);
  EndSession();
  return 0;
}
