// The instant replay: the last 15 to 30 seconds of the race shown again. Nothing of the
// picture is stored. The recorder keeps two snapshots of the whole simulation, taken a
// recording buffer apart (900 frames: 15 s with one human driver, 7.5 s with two), and
// the controls of the human-driven cars frame by frame. A replay restores the older
// snapshot and lets the simulation run again with the recorded controls: the computer
// drivers, the physics and the race flow repeat what they did because they start from
// the same state. When the player stops it, the live state saved when the replay began
// is put back and the race goes on; the recording then starts afresh.
//
// The snapshots are the race server's (vantrasv_Server::SaveReplayState and the rest,
// see vantrasv_Server_Replay.cpp): every value a simulation step reads, field by field.
// The race server's step calls Tick first; the human cars' driving step calls
// RecordOrPlay; while a replay plays the race rules stay idle.
#pragma once

#include "server/physics/sv_StateBuffer.h"

class vantrasv_CarDynamics;
class vantrasv_Server;

// One recorded frame of a human-driven car: its control record as the driving step
// reads it (steering, throttle and brake inputs, control mode, button bits), its six
// aid switches, its piece masks (recorded, not played back) and the caller's value.
struct sv_ReplayFrame {
  float steering;
  float throttle;
  float brake;
  int mode;
  int buttons;
  int aids;
  int attached;
  int present;
  float value;
};
static_assert(sizeof(sv_ReplayFrame) == 36);

class sv_ReplayRecorder {
 public:
  // Frames a buffer holds, and the count past which the recording moves to the other
  // buffer (checked once a step, so a step of two human cars may add two past it).
  static constexpr int kFrames = 960;
  static constexpr int kSwitchFrames = 900;

  // The recorder, made on first use (both counts -1, enabled); Free deletes it.
  static sv_ReplayRecorder* Get();
  static void Free();
  // host: forgets the previous machine's recorder. On the server's start-up list.
  static void ForgetMachine();

  // The start of every simulation step (and the pause loop's replay).
  void Tick();
  // The next tick starts a fresh recording (a human car entering or leaving the pit
  // lane, a restart, the computer taking over). Ignored while a replay plays.
  void Restart();
  // The recording is dropped (a new grid): the same as Restart.
  void Drop() { Restart(); }
  // While playing: asks to stop at the next tick. Otherwise the recording so far is
  // closed and the replay starts at the next tick. Nothing without a recording.
  void RequestReplay();
  // A human car's driving step: while playing, the car's control record and aids are
  // set from the next frame and its value returned; otherwise they are recorded and
  // value comes back. Nothing (value back) unless enabled and a recording exists.
  float RecordOrPlay(vantrasv_CarDynamics* car, float value);

  int IsPlaying() const { return m_Playing; }
  int Recording() const { return m_Enabled && m_HaveRecording && !m_Playing; }
  int HaveRecording() const { return m_HaveRecording; }
  int Enabled() const { return m_Enabled; }
  // The recording switch (the session screens turn it off while they run the clock
  // faster). Steps run while it was off are not recorded, so switching it on again
  // starts a fresh recording.
  void SetEnabled(int on) {
    if (on && !m_Enabled) Restart();
    m_Enabled = on;
  }
  int RecIndex() const { return m_RecIndex; }
  int PlayIndex() const { return m_PlayIndex; }
  int Count(int buffer) const { return m_Count[buffer]; }
  // Frames recorded so far: the two finished buffers' lengths together, or, while none
  // is finished, the count of the buffer being recorded.
  int RecordedTicks() const {
    const int finished = m_Saved[0] + m_Saved[1];
    if (finished != 0) return finished;
    return m_Count[m_RecIndex] > 0 ? m_Count[m_RecIndex] : 0;
  }
  int Saved(int buffer) const { return m_Saved[buffer]; }
  // How far the replay has run through the recording (both buffers, the older first),
  // in frames, and the recording's length; both 0 when nothing plays.
  void Progress(int* position, int* total) const;

 private:
  sv_ReplayRecorder() = default;
  void StartPlay();
  void StopPlay();
  void SaveInto(int buffer);

  vantrasv_Server* m_pServer = nullptr;
  int m_RecIndex = 0;
  int m_PlayIndex = 0;
  int m_HaveRecording = 0;
  int m_StartPlay = 0;
  int m_Playing = 0;
  int m_StopPlay = 0;
  int m_Enabled = 1;
  int m_LiveSaved = 0;
  int m_Count[2] = {-1, -1};
  int m_Saved[2] = {0, 0};
  sv_ReplayFrame m_Frames[2][kFrames] = {};
  sv_StateBuffer m_Snapshot[2];
  sv_StateBuffer m_Live;
};
