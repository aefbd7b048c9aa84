// The instant replay's recorder: every step it records the race so that the player can
// watch the last seconds again. The replay belongs to the replay and time-attack work,
// which is not part of the program yet: the recorder is idle (it records nothing and
// has nothing to play).
#pragma once

class sv_ReplayRecorder {
 public:
  // The recorder, made on first use; Free deletes it.
  static sv_ReplayRecorder* Get();
  static void Free();
  // host: forgets the previous machine's recorder. On the server's start-up list.
  static void ForgetMachine();

  // The per-step tick of the simulator.
  void Tick() {}
  // The recording starts again (a player's car entering or leaving the pit lane).
  void Restart() {}
  // The recording is dropped (a new grid).
  void Drop() {}
  int Recording() const { return 0; }
  // A replay plays back (the race rules stay idle meanwhile).
  int IsPlaying() const { return 0; }

 private:
  sv_ReplayRecorder() = default;
};
