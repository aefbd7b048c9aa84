#include "server/race/sv_GhostLapStore.h"

namespace {

sv_GhostLapStore* s_pStore = nullptr;

}  // namespace

sv_GhostLapStore* sv_GhostLapStore::Get() {
  if (s_pStore == nullptr) s_pStore = new sv_GhostLapStore;
  return s_pStore;
}

void sv_GhostLapStore::Free() {
  delete s_pStore;
  s_pStore = nullptr;
}

void sv_GhostLapStore::ForgetMachine() { s_pStore = nullptr; }
