#include "server/race/sv_ReplayRecorder.h"

#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/vantrasv_Server.h"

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

void sv_ReplayRecorder::Restart() {
  // mend: a human car entering or leaving the pit lane during a replay restarted the
  // recording under the replay's feet: the play position became -1 and the next frame
  // was read from before the buffer. While a replay plays the request is ignored; the
  // end of the replay starts a fresh recording anyway.
  if (m_Playing || m_StartPlay) return;
  m_Count[0] = m_Count[1] = -1;
  m_Saved[0] = m_Saved[1] = 0;
}

void sv_ReplayRecorder::RequestReplay() {
  if (m_Playing) {
    m_StopPlay = 1;
    return;
  }
  // Nothing recorded (the recording was just restarted): nothing to show.
  if (!m_HaveRecording || m_Count[m_RecIndex] < 0) return;
  m_Saved[m_RecIndex] = m_Count[m_RecIndex];
  m_StartPlay = 1;
}

void sv_ReplayRecorder::SaveInto(int buffer) { m_pServer->SaveReplayState(m_Snapshot[buffer]); }

void sv_ReplayRecorder::StartPlay() {
  m_StartPlay = 0;
  m_Playing = 1;
  // The live state is kept once, when the replay begins; each loop of the replay starts
  // from the older snapshot again and leaves the live state as it was.
  if (!m_LiveSaved) {
    m_pServer->SaveLiveState(m_Live);
    m_LiveSaved = 1;
  }
  m_PlayIndex = m_RecIndex ^ 1;
  m_Count[m_PlayIndex] = 0;
  m_pServer->RestoreReplayState(m_Snapshot[m_PlayIndex]);
}

void sv_ReplayRecorder::StopPlay() {
  m_StopPlay = 0;
  m_Playing = 0;
  m_HaveRecording = 0;
  m_PlayIndex = m_RecIndex;
  if (m_LiveSaved) m_pServer->RestoreLiveState(m_Live);
  m_LiveSaved = 0;
  // The recording starts afresh from the live state.
  m_Count[0] = m_Count[1] = -1;
  m_Saved[0] = m_Saved[1] = 0;
}

void sv_ReplayRecorder::Tick() {
  vantrasv_Server* server = vantrasv_Server::Get();
  if (server != m_pServer) {
    // Another session's server: its snapshots are not this one's.
    m_pServer = server;
    m_Playing = m_StartPlay = m_StopPlay = m_LiveSaved = m_HaveRecording = 0;
    m_Count[0] = m_Count[1] = -1;
    m_Saved[0] = m_Saved[1] = 0;
  }
  if (!m_Enabled || m_pServer == nullptr) return;
  if (m_StopPlay) {
    StopPlay();
    return;
  }
  if (m_StartPlay) StartPlay();
  if (m_Playing) {
    if (m_Count[m_PlayIndex] >= m_Saved[m_PlayIndex]) {
      if (m_PlayIndex == m_RecIndex) {
        // The end of the recording: the replay starts over from the older snapshot,
        // in this step, so that no step runs between the loops on live controls.
        StartPlay();
      } else {
        // The older buffer is done: the newer one goes on from where it ended.
        m_PlayIndex = m_RecIndex;
        m_Count[m_PlayIndex] = 0;
      }
    }
    return;
  }
  if (m_Count[m_RecIndex] < 0) {
    // A fresh recording: both buffers begin with the state of now, the older empty.
    m_RecIndex = m_PlayIndex = 0;
    SaveInto(0);
    m_Snapshot[1] = m_Snapshot[0];
    m_RecIndex = 1;
    m_Count[0] = m_Count[1] = 0;
    m_Saved[0] = m_Saved[1] = 0;
    m_HaveRecording = 1;
  } else if (m_Count[m_RecIndex] > kSwitchFrames) {
    // The buffer is full: it becomes the older one and the other records from now.
    m_Saved[m_RecIndex] = m_Count[m_RecIndex];
    m_PlayIndex = m_RecIndex;
    m_RecIndex ^= 1;
    m_Count[m_RecIndex] = 0;
    m_Saved[m_RecIndex] = 0;
    SaveInto(m_RecIndex);
  }
}

float sv_ReplayRecorder::RecordOrPlay(vantrasv_CarDynamics* car, float value) {
  if (!m_Enabled || !m_HaveRecording || car == nullptr) return value;
  if (m_Playing) {
    int& at = m_Count[m_PlayIndex];
    // A car the recording holds no frame for (a second human car that was not driven
    // then) keeps its inputs.
    if (at < 0 || at >= m_Saved[m_PlayIndex] || at >= kFrames) return value;
    const sv_ReplayFrame& f = m_Frames[m_PlayIndex][at++];
    car->SetControlRecord(f.mode, f.steering, f.throttle, f.brake, f.buttons);
    car->SetAidBits(f.aids);
    return f.value;
  }
  int& at = m_Count[m_RecIndex];
  // A full buffer keeps what it has (the tick moves the recording on before then).
  if (at < 0 || at >= kFrames) return value;
  sv_ReplayFrame& f = m_Frames[m_RecIndex][at++];
  car->GetControlRecord(f.mode, f.steering, f.throttle, f.brake, f.buttons);
  f.aids = car->AidBits();
  f.attached = car->AttachedMask();
  f.present = car->PresentMask();
  f.value = value;
  return value;
}

void sv_ReplayRecorder::Progress(int* position, int* total) const {
  *position = 0;
  *total = 0;
  if (!m_Playing) return;
  const int older = m_RecIndex ^ 1;
  *total = m_Saved[older] + m_Saved[m_RecIndex];
  *position = m_PlayIndex == m_RecIndex ? m_Saved[older] + m_Count[m_RecIndex] : m_Count[older];
}
