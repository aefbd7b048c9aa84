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
class gfx_Texture;

// The cloud layer's mesh: a paraboloid of 15 x 15 vertices over the camera, 1176
// triangle corners in batches of at most 192, built as four packets (the current cloud
// image's and the other's, each in two buffers) whose vertex alphas the dome's
// cross-fade rewrites.
class sky_CloudMesh {
 public:
  static constexpr float kInnerRadius = 100.0f;
  static constexpr float kOuterRadius = 220.0f;
  static constexpr float kRepeats = 2.5f;
  static constexpr int kVertexCount = 225;
  static constexpr int kIndexCount = 1176;
  static constexpr int kBatchVertices = 27;

  sky_CloudMesh();
  ~sky_CloudMesh();
  sky_CloudMesh(const sky_CloudMesh&) = delete;
  sky_CloudMesh& operator=(const sky_CloudMesh&) = delete;

  // c = sqrt(220^2 - 100^2): the half-width of the mesh before the draw scales it.
  static float HalfWidth();
  // Every vertex alpha byte of packet (texture, buffer) becomes alpha.
  void SetAlpha(int texture, int buffer, int alpha);
  const void* Packet(int texture, int buffer) const { return m_pPackets[texture][buffer]; }
  // The vertex i of the grid (x, y, z, u, v), after the shift of y.
  const float* Vertex(int i) const { return m_Vertices[i]; }

 private:
  float m_Vertices[kVertexCount][5];
  u8* m_pPackets[2][2] = {};
  // Per batch: where its colour words lie in a packet, and its vertex count.
  int m_BatchColour[(kIndexCount + kBatchVertices - 1) / kBatchVertices] = {};
  int m_BatchCount[(kIndexCount + kBatchVertices - 1) / kBatchVertices] = {};
  int m_Batches = 0;
};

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
  // With a current view: the haze turned to the camera's heading (only its yaw) at the
  // camera's ground position, then the two cloud images on the mesh above the camera,
  // scaled to the track's far distance.
  void Draw();

  // The cloud cross-fade: the current image fades out after the other one faded in,
  // one alpha step every third tick.
  void StartCloudFade();
  void StepCloudFade();
  bool IsCloudFadeDone() const { return m_FadePhase == 1 && m_FadeOut == 0; }
  int GetFadeOut() const { return m_FadeOut; }
  int GetFadeIn() const { return m_FadeIn; }

  // The haze packet of buffer i (0 or 1), and the cloud mesh (null before Build).
  const u8* GetHazePacket(int i) const { return m_pHaze[i]; }
  sky_CloudMesh* GetCloudMesh() const { return m_pMesh; }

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
  void BuildHaze();
  void FreePackets();
  // The haze colours and depths of buffer i from the bands and the far distance.
  void PatchHaze(int i);

  float m_Palette[6][4];
  u8 m_Bands[3][4] = {};
  float m_Top = 115.0f;
  float m_Bottom = -20.0f;
  s32 m_Index = 0;
  s32 m_FadeOut = 255;
  s32 m_FadeIn = 0;
  s32 m_FadeTicks = 2;
  s32 m_FadePhase = 0;
  gfx_Texture* m_pHazeTexture = nullptr;
  // The haze vertices (u, v, x, y, depth fraction): the wall's 6, then the plane's 12.
  float m_HazeVertices[18][5] = {};
  u8* m_pHaze[2] = {};
  // Offsets in a haze packet of the colour and position words of the wall and plane.
  int m_HazeColour[2] = {};
  int m_HazePosition[2] = {};
  sky_CloudMesh* m_pMesh = nullptr;
};
