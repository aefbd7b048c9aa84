// The weather controller: the one object that owns the weather of a race session. It
// holds the track wetness (0 dry to 1 wet), whether it rains, the wet word and the
// shade, which the scene lighting and the race server's cars read every step, and the
// sun.
//
// The weather's own timeline (clouds, rain coming and going over a race) is not part of
// the program yet: a race runs in the weather it starts with, which is dry unless
// someone sets it (SetWetness, SetRain). Restart, the snapshot and the pause keep their
// contracts over that state.
#pragma once

#include "render/scene/scn_Scene.h"

class info_Track;
class sky_Sun;

// The weather timelines of a race: one per weather setting, made on first use.
struct wx_Profiles {
  static constexpr int kTimelines = 7;
  int generated;              // 1 once generated for the coming race
  int wetAtStart[kTimelines];  // whether each timeline starts wet
  int chosen;                 // the timeline the race runs
};

// The seven timelines, made on first use (dry).
wx_Profiles& wx_GetProfiles();
// Whether the race's timeline starts wet.
bool wx_IsWetAtStart(const wx_Profiles& profiles);
// Builds the timelines for the coming race from the weather setting. Each is dry for
// now; the race runs timeline 0.
void wx_GenerateProfiles(wx_Profiles& profiles);

class wx_Weather : public scn_LightSource {
 public:
  // The bytes of a snapshot (SaveState, RestoreState).
  static constexpr int kStateBytes = 164;

  // The singleton; the first call allocates it and runs the constructor.
  static wx_Weather* Get();
  // Destroys the singleton and clears the pointer; a call without one only clears it.
  static void Destroy();
  // host: forgets the previous machine's weather and profiles (they lay in that
  // machine's console memory: dropped, not freed). On the world's start-up list.
  static void ForgetMachine();

  // The track wetness, 0 dry to 1 wet.
  float GetWetness() const override { return m_Wetness; }
  // Whether it rains (the cars' driving step reads it every step).
  int GetRain() const { return m_Rain; }
  int GetWetWord() const { return m_WetWord; }
  float GetShade() const { return m_Shade; }
  // True while it rains hard, while the track wetness changes, or shortly after rain.
  bool IsWet() const { return m_Rain != 0 || m_Wetness > 0.0f; }
  // The sun's light direction (four floats), through the sun.
  const float* GetSunDirection() const override;
  sky_Sun* GetSun() const { return m_pSun; }

  // The wetness as the wetness update keeps it; kept in [0, 1].
  void SetWetness(float wetness);
  void SetRain(int rain) { m_Rain = rain; }

  // A session's weather: the race's profiles' start (dry or wet), shade 1.
  void Start(const info_Track* track, float landscapeMinimum, float landscapeMaximum);
  // The timeline starts again at the current game time: the weather goes back to the
  // start of the race's timeline.
  void Restart();
  // Back to a dry, unpaused state.
  void Reset();
  void SetPaused(int paused) { m_Paused = paused; }
  int Paused() const { return m_Paused; }
  // Writes and reads a snapshot of kStateBytes bytes.
  void SaveState(void* state) const;
  void RestoreState(const void* state);

 private:
  wx_Weather();
  ~wx_Weather() override;

  float m_Wetness;
  int m_Rain = 0;
  int m_WetWord = 0;
  float m_Shade = 1.0f;
  int m_Paused = 0;
  sky_Sun* m_pSun;
};
