// Falling rain: streaks in a box just in front of the camera (render layer 20, "Rain"),
// drawn while the weather's step has its rain flag and the current camera allows it.
// Two sets of 128 drops at fixed places in the camera's frame are pushed along a
// slanted fall direction by an offset that wraps; set B runs one wrap behind set A.
//
// The drops' places come from a generator of the rain's own, seeded with each set's
// seed every frame. mend: the drops used to re-seed the program's one library generator
// and draw through the weather's random source, 768 counted draws a frame, which made
// the weather's snapshot replay millions of draws and still miss; what the sky draws no
// longer moves any sequence that anything else reads.
#pragma once

#include "platform/ee/eetypes.h"
#include "render/scene/scn_Renderable.h"

class sky_Rain : public scn_Renderable {
 public:
  static constexpr int kDropsPerSet = 128;
  static constexpr u32 kSeedA = 3141931776u;
  static constexpr u32 kSeedB = 2159219712u;

  // The singleton, made on first use (the weather controller's constructor).
  static sky_Rain* Get();
  static void Destroy();
  // host: forgets the previous machine's rain. On the world's start-up list.
  static void ForgetMachine();

  void SetFalling(int flag) { m_Falling = flag; }
  int IsFalling() const { return m_Falling; }
  // Speed 0 while paused (the streaks stand still), else 0.15 a frame.
  void SetPaused(int flag) { m_Speed = flag ? 0.0f : 0.15f; }
  void SetEnabled(int flag) { m_Enabled = flag; }
  int IsEnabled() const { return m_Enabled; }
  float GetFallOffset() const { return m_FallOffset; }

  // The place of drop i of a set seeded with seed, in the camera's frame: (10 u1 - 5,
  // 5 u2, 2 u3 + 1.25) from three draws.
  static void DropPlaces(u32 seed, float (*places)[3], int count);

  void Draw() override;

 private:
  sky_Rain();

  float m_FallOffset = 0.0f;
  float m_Scale = 2.0f;
  float m_Wrap = 3.0f;
  s32 m_Falling = 0;
  float m_Speed = 0.15f;
  s32 m_Enabled = 1;
};
