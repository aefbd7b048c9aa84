/*
 * Routes the pause request and the control record through the scheme host, and does nothing when
 * there is no host.
 */
#include "core/input/inp_ControlScheme.h"

#include "core/input/inp_SchemeHost.h"
#include "core/system/sys_Application.h"

void inp_ControlScheme::PauseButton(int player) {
  sys_Application* app = sys_Application::Get();
  if (app != nullptr && app->Quit() != 0) return;
  inp_SchemeHost* host = inp_SchemeHost::Get();
  // Only a CanPause result of exactly 1 lets the pause loop run.
  if (host != nullptr && host->CanPause() == 1) host->PauseLoop(player);
}

void inp_ControlScheme::Send(int objectId, int mode, float steering, float throttle, float brake, int flags,
                             float sixth) {
  inp_SchemeHost* host = inp_SchemeHost::Get();
  if (host != nullptr) host->SendControl(objectId, mode, steering, throttle, brake, flags, sixth);
}
