// The simulation step's phases, for measuring where a step's time goes. The step marks
// the beginning and end of each phase; a measuring program (the benchmarks) installs a
// listener that reads its own clock. Without one the marks cost a test of a pointer.
// The game never reads a clock here: the step's results do not depend on the listener.
#pragma once

enum sv_StepPhase {
  kPhaseFailuresAndPieces = 0,  // "vantrasv_Server::Simulate, Failures/Manage pieces"
  kPhaseTrackProgress = 1,      // the cars' tracking along the racing line
  kPhaseThink = 2,              // the cars' tick step: the drivers' decisions and driving
  kPhaseCollision = 3,          // "vantrasv_Server::Simulate, Collision": pre-steps, pairs, contact
  kPhaseSimulateCar = 4,        // "vantrasv_Server::Simulate, Simulate Car": integration
  kStepPhases = 5,
};

struct sv_StepProfile {
  // Called with (phase, 1) at a phase's beginning and (phase, 0) at its end.
  using Listener = void (*)(int phase, int begin);
  static Listener s_Listener;

  static void Mark(int phase, int begin) {
    if (s_Listener != nullptr) s_Listener(phase, begin);
  }
};
