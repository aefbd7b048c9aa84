// The start lights over the grid: a gantry of lamps that the race's start sequence
// switches on row by row and off at the green light. The server switches them (through
// the race's start messages); the instant replay saves the live lamps and puts them
// back. Drawing the gantry belongs to the trackside scene, which is not part of the
// program yet: here are the lamps' states.
#pragma once

class info_Track;

class trk_StartLights {
 public:
  static constexpr int kLamps = 5;

  // The one set of lights, made on first use.
  static trk_StartLights* Get();
  static void Destroy();
  // host: forgets the previous machine's lights (its memory went with that machine). On
  // the world's start-up list.
  static void ForgetMachine();

  // Every lamp off.
  void AllOff();
  // The live lamps go to the saved set, and every lamp goes off.
  void SaveLamps();
  // The saved lamps come back.
  void RestoreLamps();
  // Lamps 0 .. step - 1 take on (1) or off (0); a step outside 0..5 is held to it.
  void SetLamps(int step, int on);
  // The gantry for the track (its place in the scene); the lamps off.
  void BuildFromScene(const info_Track* track);
  void Clear() { AllOff(); }

  int Lamp(int i) const { return i >= 0 && i < kLamps ? m_Lamps[i] : 0; }
  int LitCount() const;

 private:
  trk_StartLights() = default;
  int m_Lamps[kLamps] = {};
  int m_Saved[kLamps] = {};
};
