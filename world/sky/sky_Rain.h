// Falling rain: streaks in a box just in front of the camera (render layer 20, "Rain"),
// drawn while the weather's step has its rain flag and the current camera allows it.
// Two sets of 128 drops at fixed places in the camera's frame are pushed along a
// slanted fall direction by an offset that wraps; set B runs one wrap behind set A.
//
// The drops' places come from a generator of the rain's own, seeded with each set's
// seed; a set draws them once for its seed and keeps them. mend: the drops used to re-seed the program's one library generator
// and draw through the weather's random source, 768 counted draws a frame, which made
// the weather's snapshot replay millions of draws and still miss; what the sky draws no
// longer moves any sequence that anything else reads.
#pragma once

#include "platform/ee/eetypes.h"
#include "render/scene/scn_Renderable.h"

class cam_Camera;
class gfx_Texture;

// One set of drops: their packet, built once with a batch of 12 vertices (head, tail and
// tail corner of 4 drops) for every block of 4, in two buffers; each frame the colours
// and positions of the buffer the hardware is not reading are rewritten in place.
class sky_RainDrops {
 public:
  static constexpr int kDropsPerBlock = 4;

  explicit sky_RainDrops(int dropCount);
  ~sky_RainDrops();
  sky_RainDrops(const sky_RainDrops&) = delete;
  sky_RainDrops& operator=(const sky_RainDrops&) = delete;

  // The frame's offsets along the fall (camera frame), the seed and the camera motion.
  void SetFall(const float* start, const float* end) {
    for (int i = 0; i < 4; ++i) m_FallStart[i] = start[i], m_FallEnd[i] = end[i];
  }
  void SetSeed(u32 seed) { m_Seed = seed; }
  void SetMotion(const float* motion) {
    for (int i = 0; i < 4; ++i) m_Motion[i] = motion[i];
  }
  const float* GetMotion() const { return m_Motion; }
  // Writes the drops into the current buffer, calls it and flips the buffers.
  void Draw();
  // The alpha byte of a head at depth z and of a tail at depth z (camera frame, before
  // the negation): (1 + clamp(...) x alpha) x 16 in fixed point, its low 8 bits.
  static u8 HeadAlpha(float z);
  static u8 TailAlpha(float z);
  const u8* Buffer(int i) const { return m_pBuffers[i]; }
  int GetBufferIndex() const { return m_Buffer; }
  // The drops' places for the current seed, drawn when the seed is first seen and kept.
  const float (*Places())[3];

 private:
  int m_Count;
  float m_FallStart[4] = {};
  float m_FallEnd[4] = {};
  float m_Motion[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  u32 m_Seed = 0;
  u8* m_pBuffers[2] = {};
  // Per block: where its colour and position words lie in a buffer.
  int* m_pColourOffsets = nullptr;
  int* m_pPositionOffsets = nullptr;
  s32 m_Buffer = 0;
  // The places of the seed m_PlacesSeed (valid once m_PlacesMade is set).
  float (*m_pPlaces)[3] = nullptr;
  u32 m_PlacesSeed = 0;
  s32 m_PlacesMade = 0;
};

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
  sky_RainDrops* GetSet(int i) const { return m_pSets[i]; }

 private:
  sky_Rain();
  ~sky_Rain() override;

  float m_FallOffset = 0.0f;
  float m_Scale = 2.0f;
  float m_Wrap = 3.0f;
  s32 m_Falling = 0;
  float m_Speed = 0.15f;
  s32 m_Enabled = 1;
  gfx_Texture* m_pTexture = nullptr;
  sky_RainDrops* m_pSets[2] = {};
  // The fall direction (0.05, 0.7, 0.1) normalised, the camera's position at the last
  // draw and the camera that was current then.
  float m_Direction[4] = {};
  float m_LastPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const cam_Camera* m_pLastCamera = nullptr;
};
