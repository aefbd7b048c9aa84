// The cloud layer: two 256 x 256 palettised images made continuously from noise maps 0
// and 1, one image row a frame, each finished image handed to the sky dome's
// cross-fade. The weather sets how clear the sky is (SetCover) and calls Update every
// frame it is not paused; the dome draws the images and takes the clouds' darkness for
// its colours. Neither a renderable nor a scene object.
//
// A texel is a palette index, 0 clear sky: max(A x blend + B x (1 - blend) - clearness,
// 0) truncated, A and B the two noise maps. The palette makes texels up to H clear and
// thicker cloud more opaque and darker.
//
// The images are the textures' own pixels: "cloud256a" and "cloud256b" are plain 8-bit
// levels (not packed), which the upload sends as rows of 8-bit indices for the graphics
// synthesiser to place, so the rows the clouds write are the rows it samples. Their
// palettes are written in the storage order, alpha already on the 0-128 scale, and each
// texture's upload chain is made to return so the frame's chain can call it. A texture
// that is missing or not of that form leaves the clouds an image of their own that
// nothing shows.
#pragma once

#include "platform/ee/eetypes.h"

class gfx_Texture;

class sky_Clouds {
 public:
  static constexpr int kSize = 256;
  static constexpr int kBytes = kSize * kSize;

  // The singleton, made on first use (the weather controller's constructor).
  static sky_Clouds* Get();
  // The singleton when it has been made, else null (makes nothing).
  static sky_Clouds* GetIfMade();
  static void Destroy();
  // host: forgets the previous machine's clouds. On the world's start-up list.
  static void ForgetMachine();

  // Clearness target |0.475 x + 0.275| x 255 (at most 255), cover target |cover| (at
  // most 1); the change starts.
  void SetCover(float cover, float x);
  // One frame of the clouds (Update(1, 0)), or the forced rebuild of a first step or a
  // restore (Update(1, 1)): true when a row was made.
  bool Update(int generate, int force);

  float GetDarkness() const { return m_Darkness; }
  float GetClearness() const { return m_Clearness; }
  float GetClearnessTarget() const { return m_ClearnessTarget; }
  float GetBlend() const { return m_Blend; }
  int IsFadePending() const { return m_FadePending; }
  int GetCurrentIndex() const { return m_Current; }
  // Image i (0 or 1): the current one is on screen, the other is being written.
  const u8* GetImage(int i) const { return m_pImages[i]; }
  // The 256 palette entries (R, G, B, A) as staged, before the storage order.
  const u8* GetPalette() const { return m_Palette; }
  // The palette position an entry takes in the texture's palette: within every block of
  // 32, entries 8-15 and 16-23 change places.
  static int PaletteSlot(int entry) { return (entry & 0x18) == 0x08 || (entry & 0x18) == 0x10 ? entry ^ 0x18 : entry; }
  gfx_Texture* GetTexture(int i) const { return m_pTextures[i]; }
  int GetTopBrightnessTarget() const { return static_cast<int>(m_TopTarget); }
  int GetClearEntries() const { return m_ClearEntries; }
  int GetRampLength() const { return m_Ramp; }

 private:
  sky_Clouds();
  ~sky_Clouds();

  void BeginImage();
  // One row of the image being made; true when that completes it.
  bool MakeRow();
  void SwapTextures(int upload);
  void BuildPalette(int force);

  s32 m_Changing = 0;
  float m_BlendStep = 0.1f;
  s32 m_FadePending = 0;
  u8 m_Palette[256 * 4] = {};
  gfx_Texture* m_pTextures[2] = {};
  u8* m_pImages[2] = {};
  // The textures' palettes (null for an image of the clouds' own) and whether the
  // image is the clouds' own block.
  u8* m_pPalettes[2] = {};
  bool m_OwnImage[2] = {};
  s32 m_Current = 0;
  float m_Clearness = 127.5f;
  float m_ClearnessTarget = 127.5f;
  float m_Cover = 0.96f;
  float m_CoverTarget = 0.96f;
  float m_Blend = 1.0f;
  // The row generator: rows of noise maps 0 and 1, the output, its parameters and the
  // bytes written so far.
  const u8* m_pRowA = nullptr;
  const u8* m_pRowB = nullptr;
  u8* m_pOut = nullptr;
  float m_RowParams[4] = {};
  s32 m_Progress = 0;
  // Palette parameters, current and target: top brightness D, ramp length N, clear
  // entries H.
  float m_Top = 253.0f;
  float m_TopTarget = 255.0f;
  s32 m_Ramp = 173;
  s32 m_RampTarget = 175;
  s32 m_ClearEntries = 14;
  s32 m_ClearEntriesTarget = 16;
  float m_Darkness = 1.0f;
};
