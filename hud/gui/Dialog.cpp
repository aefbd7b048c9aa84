#include "hud/gui/Dialog.h"

#include <cstdio>

#include "core/console/con_Console.h"
#include "core/input/evt_EventQueue.h"
#include "core/input/evt_EventSystem.h"
#include "core/system/sys_Application.h"
#include "core/system/sys_FrameTimer.h"
#include "render/camera/cam_Manager.h"
#include "render/device/Renderer.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "soundclient/snd_Interface.h"

void gui_DialogLayer::FocusLeft() {
  if (m_LeftRight) gui_Layer::FocusLeft();
}

void gui_DialogLayer::FocusRight() {
  if (m_LeftRight) gui_Layer::FocusRight();
}

void gui_DialogLayer::OnPadButtons(int port, evt_Event* event) {
  m_pDialog->OnPadButtons(port, event);
  gui_Layer::OnPadButtons(port, event);
}

void gui_DialogLayer::OnWheelButtons(int wheel, evt_Event* event) {
  m_pDialog->OnWheelButtons(wheel, event);
  gui_Layer::OnWheelButtons(wheel, event);
}

void gui_DialogLayer::Draw() {
  m_pDialog->Draw();
  gui_Layer::Draw();
  m_pDialog->DrawOverlay();
}

Dialog::Dialog() : cam_Camera("Dialog") {}

void Dialog::SetUpViewport() {
  if (m_pCameraUnder == nullptr && m_pView != nullptr) m_pView->SetViewport(0, 0, 512, 512);
}

void Dialog::Activate() { SetUpViewport(); }

void Dialog::Render() {
  if (m_pCameraUnder != nullptr) {
    m_pCameraUnder->Render();
    return;
  }
  if (m_pView == nullptr) return;
  gfx_RenderQueue::SetView(m_pView);
  Renderer_ClearView(m_pView);
  scn_Scene::Get()->Draw(m_pView);
}

void Dialog::Run() {
  gui_DialogLayer layer(m_LayerPriority, this);
  layer.m_LeftRight = 0;
  m_pLayer = &layer;
  cam_Manager* cameras = cam_Manager::Get();
  m_pCameraUnder = cameras->GetCurrent();
  if (m_pCameraUnder == nullptr || m_OwnView) {
    m_pView = gfx_View_Create();
    m_pCameraUnder = nullptr;
  }
  cameras->Add(this);
  cameras->Select(this);
  Open(&layer);
  if (gui_PointerMode == 0) layer.FocusDown();
  const float start = sys_FrameTimer::GetTime();
  for (long frame = 1;; ++frame) {
    evt_EventQueue* queue = evt_EventQueue::Get();
    evt_EventSystem::Get()->Poll(queue);
    evt_EventSystem::Get()->Dispatch(queue);
    con_Console::Get()->Execute();
    const float now = sys_FrameTimer::GetTime();
    cameras->Update(now - start);
    snd_Interface::Get()->SendAsync();
    cameras->RenderFrame();
    Update();
    if (IsDone()) break;
    if (sys_Application::Get() != nullptr && sys_Application::Get()->Quit() != 0) break;
    if (frame >= m_MaxFrames) {
      std::printf("Dialog: no answer within %ld frames; it ends unanswered\n", m_MaxFrames);
      break;
    }
  }
  Close(&layer);
  cameras->Remove(this);
  if (m_pCameraUnder != nullptr) {
    cameras->Select(m_pCameraUnder);
  } else {
    gfx_View_Destroy(&m_pView);
  }
  m_pCameraUnder = nullptr;
  m_pLayer = nullptr;
}
