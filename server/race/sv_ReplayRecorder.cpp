#include "server/race/sv_ReplayRecorder.h"

namespace {

sv_ReplayRecorder* s_pRecorder = nullptr;

}  // namespace

sv_ReplayRecorder* sv_ReplayRecorder::Get() {
  if (s_pRecorder == nullptr) s_pRecorder = new sv_ReplayRecorder;
  return s_pRecorder;
}

void sv_ReplayRecorder::Free() {
  delete s_pRecorder;
  s_pRecorder = nullptr;
}

void sv_ReplayRecorder::ForgetMachine() { s_pRecorder = nullptr; }
