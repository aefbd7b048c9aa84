#include "hud/gui/Dialog.h"

#include <cstdio>
#include <exception>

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
  // No loop starts while the stack unwinds (the machine stopping inside a frame of an
  // earlier loop, and a list menu's destructor wanting its closing animation): nothing
  // would ever end it.
  if (std::uncaught_exceptions() > 0) return;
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
  // However the loop is left, also when the stack unwinds through it, the dialog closes
  // and hands back the camera it took over before its layer goes: a dialog left current
  // would be taken as the camera under the next one run at its address (itself), and
  // that one would draw itself for ever.
  struct EndOfRun {
    Dialog* dialog;
    gui_DialogLayer* layer;
    ~EndOfRun() { dialog->EndRun(layer); }
  } end{this, &layer};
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
}

void Dialog::EndRun(gui_DialogLayer* layer) {
  Close(layer);
  cam_Manager* cameras = cam_Manager::Get();
  cameras->Remove(this);
  if (m_pCameraUnder != nullptr) {
    cameras->Select(m_pCameraUnder);
  } else {
    gfx_View_Destroy(&m_pView);
  }
  m_pCameraUnder = nullptr;
  m_pLayer = nullptr;
}
