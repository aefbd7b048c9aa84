// The game's frame tick as the free-camera tests run it: input polled and dispatched,
// then the camera manager's update, render and post-render.
#pragma once

#include "core/input/evt_EventQueue.h"
#include "core/input/evt_EventSystem.h"
#include "core/input/inp_PadData.h"
#include "core/input/inp_PadManager.h"
#include "platform/pad/PadHost.h"
#include "render/camera/cam_Manager.h"

inline constexpr float kFrameSeconds = 1.0f / 60.0f;

inline void InputFrame() {
  evt_EventQueue* queue = evt_EventQueue::Get();
  evt_EventSystem::Get()->Poll(queue);
  evt_EventSystem::Get()->Dispatch(queue);
}

inline void CameraFrame(float dt = kFrameSeconds) {
  InputFrame();
  cam_Manager* manager = cam_Manager::Get();
  manager->Update(dt);
  manager->RenderFrame();
  manager->PostRender();
}

// An analog pad in port 0, polled until its device reports the pad's state (a held
// button shows), then released.
inline bool AttachPad() {
  host::pad::AttachPad(0, 7);
  host::pad::SetButtons(0, inp_kButtonMasks[15]);
  for (int i = 0; i < 120 && inp_PadManager::Get()->Value(0, 15) != 1.0f; ++i) InputFrame();
  host::pad::SetButtons(0, 0);
  InputFrame();
  return inp_PadManager::Get()->Value(0, 15) == 0.0f && inp_PadManager::Get()->Device(0) != nullptr;
}

// The pad's held-button mask of logical buttons.
inline u16 PadButtons(std::initializer_list<int> logical) {
  u16 held = 0;
  for (int b : logical) held = static_cast<u16>(held | inp_kButtonMasks[b]);
  return held;
}
