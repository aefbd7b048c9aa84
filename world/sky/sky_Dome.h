// What stands behind the track: a haze wall at 0.95 of the track's far distance with a
// haze plane running out to it, coloured in three bands from the sky palette and
// shifted towards its overcast colours as the clouds darken, and the cloud layer, a
// paraboloid mesh over the camera on which the two cloud images cross-fade. Drawn by the
// weather's Draw (layer 1, "Sky"), updated by the weather's Update.
//
// The palette "tracks\textures\clouddata\colstestsky.pal" is 256 RGB triplets, of which
// the first six are used: bands 1, 2 and 3 in clear weather, then the same overcast.
#pragma once

#include "platform/ee/eetypes.h"

struct Vec4;

class sky_Dome {
 public:
  static constexpr int kPaletteBytes = 768;

  // The singleton, made on first use (the weather controller's constructor).
  static sky_Dome* Get();
  static void Destroy();
  // host: forgets the previous machine's dome. On the world's start-up list.
  static void ForgetMachine();

  // Over the landscape's bounding box: the haze plane at top = (max.y < 100 ? 100 : max.y
  // + 40) + 15, the wall down to min.y - 20; the fade starts afresh.
  void Build(const Vec4& boundsMin, const Vec4& boundsMax);
  // Every frame: each band's colour bytes one step towards clear + (overcast - clear) x
  // min(darkness x 1.428, 1); the buffers flip. The result is not used.
  int Update(float darkness);
  void Draw();

  // The cloud cross-fade: the current image fades out after the other one faded in,
  // one alpha step every third tick.
  void StartCloudFade();
  void StepCloudFade();
  bool IsCloudFadeDone() const { return m_FadePhase == 1 && m_FadeOut == 0; }
  int GetFadeOut() const { return m_FadeOut; }
  int GetFadeIn() const { return m_FadeIn; }

  // Band k (0-2) as bytes B, G, R, A.
  const u8* GetBand(int k) const { return m_Bands[k]; }
  // Palette colour i (0-5), channels 0-1 with alpha 1.
  const float* GetPaletteColour(int i) const { return m_Palette[i]; }
  float GetHazeTop() const { return m_Top; }
  float GetHazeBottom() const { return m_Bottom; }
  int GetBufferIndex() const { return m_Index; }

  // Takes the six colours from a palette file's 768 bytes; false (colours unchanged)
  // for fewer. mend: the palette was read without a check, so a missing or short file
  // left the colours to whatever memory held; such a file now keeps the default colours
  // and the dome says so once.
  bool SetPalette(const u8* bytes, int size);

 private:
  sky_Dome();
  ~sky_Dome();
  void ApplyPalette(const u8* six);

  float m_Palette[6][4];
  u8 m_Bands[3][4] = {};
  float m_Top = 115.0f;
  float m_Bottom = -20.0f;
  s32 m_Index = 0;
  s32 m_FadeOut = 255;
  s32 m_FadeIn = 0;
  s32 m_FadeTicks = 2;
  s32 m_FadePhase = 0;
};
