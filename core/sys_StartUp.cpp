#include "core/sys_StartUp.h"

#include "core/cd_File.h"
#include "core/fs_FileSystem.h"
#include "core/mem_Heap.h"
#include "core/pak_Decompress.h"
#include "core/sys_FrameTimer.h"
#include "core/sys_Thread.h"

void Sys_StartUp() {
  Mem_StartUp();
  sys_FrameTimer::StartUp();
  sys_Thread::StartUp();
  cd_StartUp();
  pak_StartUp();
  fs_FileSystem::StartUp();
}
