// The ghost-lap store of the time attack: the best lap's controls, recorded step by step
// and played back by the ghost car. It belongs to the time-attack work, which is not
// part of the program yet: the store is idle (no lap is recorded or played).
#pragma once

class sv_GhostLapStore {
 public:
  // The store, made on first use; Free deletes it.
  static sv_GhostLapStore* Get();
  static void Free();
  // host: forgets the previous machine's store. On the server's start-up list.
  static void ForgetMachine();

  // The simulator's per-step hook.
  void StepHook() {}
  int HasLap() const { return 0; }

 private:
  sv_GhostLapStore() = default;
};
