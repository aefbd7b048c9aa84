/*
 * Runs the start-up routine of each core and game module, in a fixed order, when a machine starts.
 */
#include "core/sys_StartUp.h"

#include "core/cd_File.h"
#include "core/con_Console.h"
#include "core/crt_Random.h"
#include "core/evt_EventQueue.h"
#include "core/evt_EventSystem.h"
#include "core/fs_FileSystem.h"
#include "core/inp_NullDevices.h"
#include "core/inp_PadManager.h"
#include "core/inp_WheelManager.h"
#include "core/iop_Modules.h"
#include "core/loc_StringTable.h"
#include "core/mem_Heap.h"
#include "core/pak_Decompress.h"
#include "core/sys_FrameTimer.h"
#include "core/sys_Thread.h"
#include "game/Options.h"
#include "game/sys_Application.h"

void Sys_StartUp() {
  // Comes first because, as its header says, Mem_StartUp must run before any allocation, and the
  // routines after it may allocate.
  Mem_StartUp();
  sys_FrameTimer::StartUp();
  sys_Thread::StartUp();
  cd_StartUp();
  pak_StartUp();
  fs_FileSystem::StartUp();
  evt_EventSystem::StartUp();
  evt_EventQueue::StartUp();
  inp_PadManager::StartUp();
  inp_WheelManager::StartUp();
  Inp_NullDevicesStartUp();
  iop_Modules::StartUp();
  con_Console::StartUp();
  loc_StringTable::StartUp();
  crt::StartUp();
  sys_Application::StartUp();
  Options_StartUp();
}
