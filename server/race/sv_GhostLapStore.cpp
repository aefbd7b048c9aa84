/*
 * Implements the time attack's ghost store as a singleton made on first use. StartTimedLap and
 * LapCompleted move the buffers through their cycle: they end the recording, snapshot the player's
 * car into the recording buffer and restore the played buffer's snapshot into the ghost. Between
 * crossings, RecordFrame writes and PlayFrame reads one frame per step. Swap sets the record index
 * to 1 minus the old one, which also becomes the play index, so after each swap the two indices
 * differ.
 */
#include "server/race/sv_GhostLapStore.h"

#include <cstring>

#include "server/ai/ai_Tracking.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/vantrasv_Server.h"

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

// Only drops the pointer, without deleting, so the next Get makes a fresh store.
void sv_GhostLapStore::ForgetMachine() { s_pStore = nullptr; }

sv_GhostLapStore::sv_GhostLapStore() {
  // Reset leaves the snapshot blocks alone, so they are zeroed here once.
  std::memset(static_cast<void*>(m_BlockCopy), 0, sizeof m_BlockCopy);
  Reset();
}

sv_GhostLapStore::~sv_GhostLapStore() { FreeStorage(); }

void sv_GhostLapStore::FreeStorage() {
  for (sv_GhostFrame*& frames : m_pStorage) {
    delete[] frames;
    frames = nullptr;
  }
  m_Allocated = 0;
}

void sv_GhostLapStore::Reset() {
  FreeStorage();
  m_HasLap = 0;
  m_NewBest = 0;
  m_Playing = 0;
  m_RecIndex = 1;
  m_PlayIndex = 0;
  m_BestLap = kNoLap;
  for (int b = 0; b < 2; ++b) {
    m_pCars[b] = nullptr;
    m_pGhosts[b] = nullptr;
    m_Pos[b] = 0;
    m_Length[b] = 0;
  }
}

void sv_GhostLapStore::Register(vantrasv_CarDynamics* car, vantrasv_CarDynamics* ghost) {
  // Both buffers name the same pair, so whichever buffer records, RecordFrame matches the player's
  // car.
  for (int b = 0; b < 2; ++b) {
    m_pCars[b] = car;
    m_pGhosts[b] = ghost;
  }
  MarkGhost(ghost);
}

void sv_GhostLapStore::MarkGhost(vantrasv_CarDynamics* ghost) {
  ai_Tracking* record = ghost != nullptr ? ghost->Tracking() : nullptr;
  vantrasv_Server* server = ghost != nullptr ? ghost->Server() : nullptr;
  if (record == nullptr || server == nullptr) return;
  // The ghost follows no path of its own: its record holds a racing-line point (so the
  // simulator integrates it) and no section to drive along.
  const crv_Curve* line = server->TrackState().racingLine;
  const int point = line != nullptr ? line->NearestPoint(ghost->Block().position) : -1;
  record->linePoint = point < 0 ? 0 : point;
}

void sv_GhostLapStore::RecordFrame(const vantrasv_CarDynamics* car, const sv_GhostFrame& frame) {
  if (!m_Allocated || car == nullptr || car != m_pCars[m_RecIndex]) return;
  int& pos = m_Pos[m_RecIndex];
  m_pStorage[m_RecIndex][pos] = frame;
  // The position stops at kMaxFrames - 1, so later frames overwrite the last slot and a recorded
  // length is at most 14399.
  if (pos < kMaxFrames - 1) ++pos;
}

void sv_GhostLapStore::PlayFrame(vantrasv_CarDynamics* ghost, sv_GhostFrame& frame) {
  if (!m_Playing || !m_Allocated) {
    frame.steering = 0.0f;
    frame.throttle = 0.0f;
    frame.brake = 1.0f;
    frame.buttons = 0;
    return;
  }
  int& pos = m_Pos[m_PlayIndex];
  if (pos >= m_Length[m_PlayIndex]) {
    // An empty recording: nothing to play.
    m_Playing = 0;
    if (ghost != nullptr) ghost->AddLogEvent(kLogHide);
    // m_Playing is now 0, so this call takes the branch above and fills the braking frame.
    PlayFrame(ghost, frame);
    return;
  }
  frame = m_pStorage[m_PlayIndex][pos];
  ++pos;
  if (pos >= m_Length[m_PlayIndex]) {
    m_Playing = 0;
    if (ghost != nullptr) ghost->AddLogEvent(kLogHide);
  }
}

void sv_GhostLapStore::EndRecording() {
  m_Length[m_RecIndex] = m_Pos[m_RecIndex];
  m_Pos[m_RecIndex] = 0;
}

void sv_GhostLapStore::Swap() {
  // From the start state (rec 1, play 0) this gives play 1 and rec 0.
  m_PlayIndex = m_RecIndex;
  m_RecIndex = 1 - m_RecIndex;
  m_Pos[m_RecIndex] = 0;
  m_Length[m_RecIndex] = 0;
  m_NewBest = 1;
}

void sv_GhostLapStore::Snapshot() {
  if (!m_Allocated) {
    // Frames are value-initialized, so unwritten slots hold zeros.
    for (sv_GhostFrame*& frames : m_pStorage) frames = new sv_GhostFrame[kMaxFrames]();
    m_Allocated = 1;
  }
  vantrasv_CarDynamics* car = m_pCars[m_RecIndex];
  if (car == nullptr) return;
  m_BlockCopy[m_RecIndex] = car->Block();
  sv_StateBuffer& copy = m_CarCopy[m_RecIndex];
  copy.BeginWrite();
  car->TransferState(copy, false);
}

void sv_GhostLapStore::RestoreGhost() {
  vantrasv_CarDynamics* ghost = m_pGhosts[m_PlayIndex];
  m_Pos[m_PlayIndex] = 0;
  // The play position is reset even when there is no snapshot yet to restore.
  if (ghost == nullptr || m_CarCopy[m_PlayIndex].Size() == 0) return;
  ghost->Block() = m_BlockCopy[m_PlayIndex];
  sv_StateBuffer& copy = m_CarCopy[m_PlayIndex];
  copy.BeginRead();
  ghost->TransferState(copy, false);
  ghost->SetController(-2);
  MarkGhost(ghost);
  // mend: only a new best lap set the ghost playing, so after a slower lap the ghost,
  // stopped and hidden at the end of its recording, was put back at the start of the
  // best lap and stood there hidden. It plays its lap again after every lap, and is shown
  // again when it had stopped.
  if (m_Length[m_PlayIndex] > 0 && (m_NewBest || !m_Playing)) {
    m_Playing = 1;
    ghost->AddLogEvent(kLogShow);
  }
  m_NewBest = 0;
}

void sv_GhostLapStore::StartTimedLap() {
  if (!m_HasLap) {
    Snapshot();
    Swap();
    // Cancels the flag Swap set, because the first crossing has no lap driven yet.
    m_NewBest = 0;
    m_pCars[m_RecIndex] = m_pCars[m_PlayIndex];
    m_pGhosts[m_RecIndex] = m_pGhosts[m_PlayIndex];
    Snapshot();
    m_HasLap = 1;
    return;
  }
  EndRecording();
  Snapshot();
  RestoreGhost();
}

void sv_GhostLapStore::LapCompleted(int lapTime) {
  EndRecording();
  // The best starts at kNoLap, so a first lap of, say, 83000 is better and swaps.
  if (lapTime < m_BestLap) {
    m_BestLap = lapTime;
    vantrasv_CarDynamics* old = m_pGhosts[m_PlayIndex];
    vantrasv_Server* server = old != nullptr ? old->Server() : nullptr;
    if (server != nullptr) {
      // The outgoing ghost is reported with value 0 and removed before Swap; the new played
      // buffer's ghost gets 1 and is added.
      server->SendCarValue(old->ObjectIndex(), 0);
      server->Simulator().RemoveCar(old);
    }
    Swap();
    vantrasv_CarDynamics* ghost = m_pGhosts[m_PlayIndex];
    server = ghost != nullptr ? ghost->Server() : nullptr;
    if (server != nullptr) {
      server->SendCarValue(ghost->ObjectIndex(), 1);
      server->Simulator().AddCar(ghost);
    }
  }
  // After any swap this writes the new recording buffer, so the next lap starts from the car's
  // state at this crossing.
  Snapshot();
  RestoreGhost();
}
