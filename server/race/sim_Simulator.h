// The simulator: the list of simulated objects (the detached car pieces; the cars have
// a list of their own in sv_Simulator) and the fixed step that advances them by 1/60 s.
// A new simulator is paused; the mode runners resume it when the race may run.
//
// The step's module state: the piece-detached flag (cleared at the start of every step,
// set when a car piece comes off, read by the game client before it opens the pause
// menu) and the server clock of the last step taken.
#pragma once

#include <vector>

class sv_Entity;
class sv_StateBuffer;

class sim_Simulator {
 public:
  // Room for every detachable piece of the set-up's pool, so that pieces coming off
  // never grow the list during a race.
  static constexpr int kObjectRoom = 161;
  static constexpr float kStep = 0.016666668f;

  // Paused, collisions on, both times the game time now.
  sim_Simulator();
  virtual ~sim_Simulator();
  sim_Simulator(const sim_Simulator&) = delete;
  sim_Simulator& operator=(const sim_Simulator&) = delete;

  // One fixed step (nothing in the base).
  virtual void Simulate() {}
  // The per-step tracking of the cars (nothing in the base).
  virtual void StepAI() {}

  // Appends (no check for a duplicate); returns the new index.
  int AddObject(sv_Entity* object);
  // Removes the first occurrence, keeping the order of the rest; its former index, or 0
  // when the object is not in the list.
  int RemoveObject(sv_Entity* object);
  const std::vector<sv_Entity*>& Objects() const { return m_Objects; }

  void Pause() { m_Paused = 1; }
  void Resume() { m_Paused = 0; }
  int Paused() const { return m_Paused; }
  // While 0 the sub-steps skip the collision walk (the session screens clear it while
  // they run the clock faster).
  int Collisions() const { return m_Collisions; }
  void SetCollisions(int on) { m_Collisions = on; }
  // The game time at the last step, and the simulator's own time (+ 1/60 per step).
  float LastReading() const { return m_LastReading; }
  float Time() const { return m_Time; }
  // The step's own bookkeeping of the two times.
  void AdvanceTime();

  static int PieceDetached() { return s_PieceDetached; }
  static void SetPieceDetached(int flag) { s_PieceDetached = flag; }
  // The server clock of the last step taken: -69.0 at program start.
  static float LastSteppedClock() { return s_LastSteppedClock; }
  static void SetLastSteppedClock(float clock) { s_LastSteppedClock = clock; }
  // The object list, the collision switch, both times and the step's module state,
  // saved or put back (the instant replay's snapshots). The pause switch stays.
  virtual void TransferState(sv_StateBuffer& buffer);
  // host: a fresh machine starts with the step's module state as the program does. On
  // the server's start-up list.
  static void ForgetMachine();

 private:
  std::vector<sv_Entity*> m_Objects;
  int m_Paused = 1;
  int m_Collisions = 1;
  float m_LastReading;
  float m_Time;

  static int s_PieceDetached;
  static float s_LastSteppedClock;
};
