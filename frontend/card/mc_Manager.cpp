#include "frontend/card/mc_Manager.h"

#include "core/files/fs_FileSystem.h"
#include "core/memory/mem_Heap.h"

void* mc_Manager::s_pIcon = nullptr;
int mc_Manager::s_IconSize = 0;
int mc_Manager::s_Failed = 0;
int mc_Manager::s_Paused = 0;

void mc_Manager::Start() { s_Failed = 0; }

void mc_Manager::Stop() {}

void mc_Manager::LoadIcon() {
  if (s_pIcon) return;
  s_pIcon = fs_FileSystem::Get().Load("ICONS\\VANTRA.ICO", &s_IconSize);
  if (!s_pIcon) s_IconSize = 0;
}

void mc_Manager::FreeIcon() {
  Mem_Free(s_pIcon);
  s_pIcon = nullptr;
  s_IconSize = 0;
}

void mc_Manager::RequestSave(int port, const char* name, int kind, const void* data, int size) { s_Failed = 1; }

void mc_Manager::RequestLoad(int port, const char* name, int kind, void* buffer, int size) { s_Failed = 1; }

void mc_Manager::RequestFormat(int port) { s_Failed = 1; }

int mc_Manager::IsIdle(int port) { return 1; }

void mc_Manager::Cancel(int port) {}

int mc_Manager::IsCardPresent(int port) {
  s_Failed = 0;
  return 0;
}

int mc_Manager::PeekCardPresent(int port) { return 0; }

int mc_Manager::IsFormatted(int port) {
  s_Failed = 0;
  return 0;
}

int mc_Manager::GetFreeBytes(int port) {
  s_Failed = 0;
  return 0;
}

int mc_Manager::IsCardChanged(int port) { return 0; }

void mc_Manager::ClearCardChanged(int port) {}

void mc_Manager::ForgetMachine() {
  s_pIcon = nullptr;
  s_IconSize = 0;
  s_Failed = 0;
  s_Paused = 0;
}
