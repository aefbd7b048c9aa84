// The ghost-lap store of the time attack: the player's controls recorded step by step
// through each timed lap, the best lap kept, and played back into the ghost car, which
// the server drives like any other car from a snapshot of the player's car taken at the
// start of that lap. The ghost's controller is -2: it takes no part in lap logic, rules
// or sector messages.
//
// Two buffers: one records the lap under way, the other holds the best lap, which the
// ghost plays. A better lap swaps them. Each buffer has the snapshot of the recorded
// car at its lap's start: the state block and the car's state, field by field (the
// ghost keeps its own object id, set-up entry, block, links and lap tracker).
//
// The ghost reads the same shared wet values as the player's car at the same step; a
// time attack's weather does not change, so the ghost's lap is the recorded one.
#pragma once

#include <cstdint>

#include "server/physics/sv_CarStateBlock.h"
#include "server/physics/sv_StateBuffer.h"

class vantrasv_CarDynamics;

// One step's controls: the integration's inputs and the six aid bits (0 ABS, 1 anti-
// wheelspin, 2 automatic gears, 3 steering help, 4 throttle help, 5 brake help).
struct sv_GhostFrame {
  float steering;
  float throttle;
  float brake;
  std::int32_t buttons;
  std::int32_t aids;
};

class sv_GhostLapStore {
 public:
  static constexpr int kMaxFrames = 14400;  // 4 minutes at 60 steps a second
  static constexpr int kNoLap = 99999999;
  // The ghost's event-log codes: shown, hidden.
  static constexpr int kLogShow = 0x22;
  static constexpr int kLogHide = 0x23;

  // The store, made on first use; Free deletes it (the server's end).
  static sv_GhostLapStore* Get();
  static void Free();
  // host: forgets the previous machine's store. On the server's start-up list.
  static void ForgetMachine();

  // Frees both frame arrays; recIndex 1, bestLap 99999999, every other word 0 and no
  // cars registered.
  void Reset();
  // The car whose laps are recorded (the player's) and the ghost that plays them; both
  // buffers name them.
  // The ghost is marked as one: its driver record takes the racing-line point nearest
  // it (a car without one is not integrated) and follows no section.
  void Register(vantrasv_CarDynamics* car, vantrasv_CarDynamics* ghost);
  static void MarkGhost(vantrasv_CarDynamics* ghost);

  // The simulator's per-step hook.
  void StepHook() {}

  // The recorded car's driving step: the frame at the recording position, which
  // advances (the last slot takes every frame beyond it). Nothing before the first
  // snapshot, or for another car.
  void RecordFrame(const vantrasv_CarDynamics* car, const sv_GhostFrame& frame);
  // The ghost's driving step: while playing, the next frame (the aids with it); at the
  // end of the recording playing stops and the ghost's log gets 0x23. Not playing: the
  // controls {0, 0, 1.0, 0} with the aids left as they are.
  void PlayFrame(vantrasv_CarDynamics* ghost, sv_GhostFrame& frame);
  // The recording ends: its length is the position, which returns to 0.
  void EndRecording();
  // The recorded buffer becomes the played one; the other records from 0; newBest 1.
  void Swap();
  // The frame arrays made once; the recorded car's block and state into the recording
  // buffer's snapshot.
  void Snapshot();
  // The played buffer's snapshot into its ghost (its controller -2), the playing
  // position 0; when the buffer holds a lap the ghost plays it (its log gets 0x22 when it
  // was a new best or the ghost had stopped).
  void RestoreGhost();
  // The first start/finish crossing of the timed laps: snapshot, swap, newBest 0, a
  // second snapshot into the new recording buffer, hasLap 1. Later ones: end the
  // recording, snapshot, restore the ghost.
  void StartTimedLap();
  // A later crossing by the lap handler, with the lap just driven: the recording ends;
  // a lap better than the best hides the old ghost, swaps and shows the new one; then a
  // snapshot (the next lap records from here) and the ghost restarts on the best lap.
  void LapCompleted(int lapTime);

  // Whether the car is the ghost the store plays into.
  bool IsGhost(const vantrasv_CarDynamics* car) const {
    return car != nullptr && (car == m_pGhosts[0] || car == m_pGhosts[1]);
  }
  int HasLap() const { return m_HasLap; }
  int NewBest() const { return m_NewBest; }
  int Playing() const { return m_Playing; }
  int RecIndex() const { return m_RecIndex; }
  int PlayIndex() const { return m_PlayIndex; }
  int BestLap() const { return m_BestLap; }
  int Position(int buffer) const { return m_Pos[buffer]; }
  void SetPosition(int buffer, int position) { m_Pos[buffer] = position; }
  int Length(int buffer) const { return m_Length[buffer]; }
  const sv_GhostFrame* Frames(int buffer) const { return m_pStorage[buffer]; }
  bool Allocated() const { return m_Allocated != 0; }
  vantrasv_CarDynamics* Car(int buffer) const { return m_pCars[buffer]; }
  vantrasv_CarDynamics* Ghost(int buffer) const { return m_pGhosts[buffer]; }

 private:
  sv_GhostLapStore();
  ~sv_GhostLapStore();
  void FreeStorage();

  int m_HasLap = 0;
  int m_NewBest = 0;
  int m_Playing = 0;
  int m_RecIndex = 1;
  int m_PlayIndex = 0;
  vantrasv_CarDynamics* m_pCars[2] = {};
  vantrasv_CarDynamics* m_pGhosts[2] = {};
  int m_BestLap = kNoLap;
  int m_Pos[2] = {};
  int m_Length[2] = {};
  sv_GhostFrame* m_pStorage[2] = {};
  sv_CarStateBlock m_BlockCopy[2];
  sv_StateBuffer m_CarCopy[2];
  int m_Allocated = 0;
};
