// The weather controller: the one object that owns the weather of a race session. It
// walks the timeline of the current session's profile on the race clock, turns each
// step's rain level into the state of the sky it owns (the sky dome and haze, the
// clouds, the sun, the "Fog" tint band and the rain), keeps the track wetness that the
// physics, the client car and the scene's lighting read (it is the scene's light
// source), tells the sound module the rain step, and saves its whole state into a
// 164-byte snapshot that the replay stores and restores.
//
// A renderable (it draws the sky dome) and a scene object (its Update, under the Sky
// layer's semaphore) on layer 1. Main thread only.
#pragma once

#include "platform/ee/eetypes.h"
#include "render/scene/scn_Renderable.h"
#include "render/scene/scn_Scene.h"
#include "render/scene/scn_SceneObject.h"

class info_Track;
class sky_Clouds;
class sky_Dome;
class sky_Rain;
class sky_RainTint;
class sky_Sun;
struct Vec4;
struct wx_Step;

// The snapshot the replay keeps, 164 bytes, little-endian words.
struct wx_Snapshot {
  u32 seed;                // 0x00: the random source's seed
  u32 count;               // 0x04: and its draws since seeding
  u32 reserved0[2];        // 0x08: carried, no meaning
  float sun[12];           // 0x10: U, T, L
  float reserved1[4];      // 0x40: carried, no meaning
  s32 stepIndex;           // 0x50: the next step to apply
  s32 profileIndex;        // 0x54: 0-6
  float stepStartTime;     // 0x58
  float lastUpdateTime;    // 0x5c
  float elapsed;           // 0x60
  s32 running;             // 0x64
  s32 raining;             // 0x68: the step's level is above 0.6
  s32 rainFalling;         // 0x6c: the step's rain flag
  float rainStartTime;     // 0x70: -1 while it has not rained in this run
  float rainStopTime;      // 0x74
  float wetness;           // 0x78
  s32 wet;                 // 0x7c
  s32 tintSettled;         // 0x80
  float tintStep;          // 0x84
  float dryBandTarget;     // 0x88
  float rainBandTarget;    // 0x8c
  float tintBandHeight;    // 0x90
  s32 tintAdditive;        // 0x94
  s32 tintAlpha;           // 0x98
  u32 tintColour;          // 0x9c: bytes R, G, B, 0
  s32 reserved2;           // 0xa0
};
static_assert(sizeof(wx_Snapshot) == 164, "the weather snapshot is 164 bytes");

class wx_Weather : public scn_Renderable, public scn_SceneObject, public scn_LightSource {
 public:
  static constexpr float kDryBandTarget = 128.0f;
  static constexpr float kRainBandTarget = 170.0f;
  static constexpr u32 kDryColour = 115u | (101u << 8) | (112u << 16);
  static constexpr u32 kRainColour = 100u | (98u << 8) | (98u << 16);

  // The singleton; the first call allocates it and runs the constructor.
  static wx_Weather* Get();
  // Whether the singleton has been made (without making it).
  static bool Exists();
  // Destroys the singleton (and with it the sky it owns) and clears the pointer; a call
  // without one only clears it.
  static void Destroy();
  // host: forgets the previous machine's weather (it lay in that machine's console
  // memory: dropped, not freed) and its race clock. On the world's start-up list.
  static void ForgetMachine();
  // The race clock every time of the weather is read from (seconds); the game hands in
  // its server's. Without one the race time stands at 0.
  static void SetRaceClock(float (*clock)());
  static float RaceTime();

  // Step index 0, not running (the client before Start, and when a session resets).
  void Reset();
  // Once the track is loaded: the sun set up from the scene's light named "sun" (its
  // direction negated, w 1; a track without one gets the default), the dome built over
  // the landscape's bounds, and the timeline started at its first step.
  void Start(const info_Track* track, const Vec4& boundsMin, const Vec4& boundsMax);
  // The direction Start sets the sun up from: the "sun" light's direction negated (w 1),
  // else the default.
  static void SunDirection(float* out);
  // The timeline starts over from the current race time (a restarted session).
  void Restart();
  void SetPaused(int paused);

  void Update() override;
  void Draw() override;

  // True while it rains hard, while the track is wet, or for 30 s after the rain stopped.
  bool IsWet() const;
  // The rain step of the step being applied, 0-5 (the sound module's rain level).
  int GetRainStep() const;
  void SaveState(wx_Snapshot* snapshot);
  void RestoreState(const wx_Snapshot* snapshot);

  float GetWetness() const override { return m_Block.wetness; }
  const float* GetSunDirection() const override;
  int IsTrackWet() const { return m_Block.wet; }
  int IsRainFalling() const { return m_Block.rainFalling; }
  int IsRaining() const { return m_Block.raining; }
  int IsPaused() const { return m_Paused; }
  int IsRunning() const { return m_Block.running; }
  int GetStepIndex() const { return m_Block.stepIndex; }
  int GetProfileIndex() const { return m_Block.profileIndex; }
  int IsTintSettled() const { return m_Block.tintSettled; }
  float GetDryBandTarget() const { return m_Block.dryBandTarget; }
  float GetRainBandTarget() const { return m_Block.rainBandTarget; }
  // The shade value the client car gives its body and parts: the clouds' darkness, 0
  // under a clear sky to 1 under the darkest.
  float GetShade() const;
  // The rain step last sent to the sound module.
  int GetSentRainStep() const { return m_SentRainStep; }

  // Camera switches: the rain's enabled flag (drops drawn only while it is set), and the
  // sun's hidden flag (= !shown). The race director writes both from its shots; the
  // player cameras from their car's in-car flag before each player's view.
  void SetRainEnabled(int flag);
  void SetSunShown(int flag);

  sky_Sun* GetSun() const { return m_pSun; }
  sky_RainTint* GetTint() const { return m_pTint; }
  sky_Clouds* GetClouds() const { return m_pClouds; }
  sky_Dome* GetDome() const { return m_pDome; }
  sky_Rain* GetRain() const { return m_pRain; }

  // The session period the timeline's start fractions are fractions of (seconds), by
  // game mode, session and race length.
  static float SessionPeriod();

 private:
  wx_Weather();
  ~wx_Weather() override;

  // The step at the step index of the profile in use, or null while it is empty.
  const wx_Step* CurrentStep() const;
  int ProfileStepCount() const;
  void NextStep(int first, float t);
  void SetRainLevel(float level);
  void SetRaining(int flag);
  void UpdateTint(int first);
  void UpdateWetness();
  void RestartTimeline(float t);
  // The rain step of the step being applied, to the sound module (command 18).
  void SendRainStep();

  // Everything the snapshot carries, in its order.
  wx_Snapshot m_Block{};
  s32 m_Paused = 0;
  s32 m_SentRainStep = 0;
  sky_Dome* m_pDome;
  sky_Clouds* m_pClouds;
  sky_Sun* m_pSun;
  sky_RainTint* m_pTint;
  sky_Rain* m_pRain;
};
