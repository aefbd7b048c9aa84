/*
 * Runs the core modules' start-ups in a fixed order on each fresh machine. The heap comes first
 * because the thread pool takes its slot stacks from it. The program's own data words (region,
 * options, front-end settings, season tables, session settings and track index) come last.
 */
#include "core/system/sys_StartUp.h"

#include "core/files/cd_File.h"
#include "core/console/con_Console.h"
#include "core/maths/crt_Random.h"
#include "core/input/evt_EventQueue.h"
#include "core/input/evt_EventSystem.h"
#include "core/files/fs_FileSystem.h"
#include "core/input/inp_NullDevices.h"
#include "core/input/inp_PadManager.h"
#include "core/input/inp_WheelManager.h"
#include "core/iop/iop_Modules.h"
#include "core/text/loc_StringTable.h"
#include "core/memory/mem_Heap.h"
#include "core/files/pak_Decompress.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/SeasonTables.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/system/SessionSettings.h"
#include "core/system/sys_FrameTimer.h"
#include "core/system/sys_Thread.h"
#include "core/system/TrackIndex.h"

void Sys_StartUp() {
  // Must come first: sys_Thread::StartUp below allocates every slot stack with Mem_Alloc.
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
  Region_StartUp();
  Options_StartUp();
  FrontEndSettings_StartUp();
  // Copies g_DefaultGridOrder, which is declared with the front-end settings; this runs after
  // FrontEndSettings_StartUp.
  SeasonTables_StartUp();
  SessionSettings_StartUp();
  TrackIndex_StartUp();
}
