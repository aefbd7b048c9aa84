// A full-screen overlay for views through a wet lens (render layer OverlayBack, 25):
// level interference bands, streak bands and a grey veil over the race picture, with
// operations that set their strength. Nothing in the game makes one yet: it is a ready
// part for an on-board or cockpit camera to create and drive.
//
// Its random draws come from the program's one generator, seeded each frame with the
// overlay's private seed (the first value drawn becomes the next seed), as the other
// private sequences do.
#pragma once

#include <cstdint>

#include "render/scene/scn_Renderable.h"

class gfx_Texture;

// The race clock the interference is timed by (the owner's client).
class hud_RainOwner {
 public:
  virtual ~hud_RainOwner() = default;
  virtual float RaceTime() const = 0;
};

class hud_Rain : public scn_Renderable {
 public:
  static constexpr float kMaxZoom = 0.4636476f;
  struct Drop {
    float x, y, size, aspect;
  };

  // owner is borrowed (null: a clock that stands at 0). Loads "skins\textures\rain",
  // "rainlow" and "noise", then Reset.
  explicit hud_Rain(const hud_RainOwner* owner);
  ~hud_Rain() override;
  hud_Rain(const hud_Rain&) = delete;
  hud_Rain& operator=(const hud_Rain&) = delete;

  // Interference off, no veil, no streaks, no drops, the widest zoom.
  void Reset();
  // The veil's strength, clamped to 0..1.
  void SetFade(float fade);
  void SetBandStrength(float strength) { m_BandStrength = strength; }
  // Kind 2: two bands of up to 15 lines; 3: four of up to 63; 1: on without bands; any
  // other: off. It dies away one band per tenth of a second once the race clock has
  // passed now + seconds.
  void SetInterference(int kind, float seconds);
  // The viewing camera's field of view, at most 0.4636476.
  void SetZoom(float fov);
  void Draw() override;

  // The bands of one frame, for a test: each band's screen and texel rectangles.
  struct Band {
    int x0, y0, x1, y1, u0, v0, u1, v1;
  };
  // Interference bands from the generator's current state (count bands, mask).
  static void InterferenceBands(int count, int mask, Band* out);
  // Streak bands of strength s: how many were made into out (at most 10).
  static int StreakBands(float strength, Band* out);

  int InterferenceCount() const { return m_InterferenceCount; }
  float Fade() const { return m_Fade; }
  float Zoom() const { return m_Zoom; }
  std::uint32_t Seed() const { return m_Seed; }
  int LastBands() const { return m_LastBands; }

 private:
  void DrawBands(const Band* bands, int count);

  const hud_RainOwner* m_pOwner;
  int m_DropCount = 0;
  [[maybe_unused]] Drop m_Drops[30] = {};
  float m_Fade = 0.0f;
  [[maybe_unused]] float m_Wetness = 0.0f;
  float m_Zoom = kMaxZoom;
  float m_BandStrength = 0.0f;
  gfx_Texture* m_pNoise = nullptr;
  gfx_Texture* m_pRain = nullptr;
  gfx_Texture* m_pRainLow = nullptr;
  int m_InterferenceCount = -1;
  int m_InterferenceMask = 15;
  float m_InterferenceEnd = 0.0f;
  std::uint32_t m_Seed = 1;
  int m_LastBands = 0;  // bands drawn in the last frame (interference and streaks)
};
