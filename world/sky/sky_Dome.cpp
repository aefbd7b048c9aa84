#include "world/sky/sky_Dome.h"

#include <cstdio>
#include <vector>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"
#include "core/maths/Vector.h"

namespace {

sky_Dome* s_pDome = nullptr;

constexpr const char* kPaletteFile = "tracks\\textures\\clouddata\\colstestsky.pal";

// The colours a sky without its palette file keeps: bands 1-3 clear, then overcast.
constexpr u8 kDefaultPalette[18] = {120, 160, 210, 170, 195, 225, 150, 170, 190,
                                    130, 135, 140, 160, 163, 166, 120, 122, 125};

// Colour (0-1) to a band byte: red, green and blue on the 0-128 scale, alpha 0-255.
u8 Scale(float value, float scale) { return static_cast<u8>(static_cast<int>(value * scale)); }

}  // namespace

sky_Dome* sky_Dome::Get() {
  if (!s_pDome) s_pDome = new sky_Dome;
  return s_pDome;
}

void sky_Dome::Destroy() {
  delete s_pDome;
  s_pDome = nullptr;
}

void sky_Dome::ForgetMachine() { s_pDome = nullptr; }

sky_Dome::sky_Dome() {
  ApplyPalette(kDefaultPalette);
  std::vector<u8> bytes;
  if (io_Stream* stream = fs_FileSystem::Get().Open(kPaletteFile)) {
    bytes.resize(kPaletteBytes);
    bytes.resize(static_cast<std::size_t>(stream->Read(bytes.data(), kPaletteBytes)));
    delete stream;
  }
  if (!SetPalette(bytes.data(), static_cast<int>(bytes.size())))
    std::printf("sky: palette %s missing or short (%d bytes): default sky colours\n", kPaletteFile,
                static_cast<int>(bytes.size()));
  // The bands start at palette colours 0, 1 and 5 (the third one overcast).
  const int start[3] = {0, 1, 5};
  for (int k = 0; k < 3; ++k) {
    const float* c = m_Palette[start[k]];
    m_Bands[k][0] = Scale(c[2], 128.0f);
    m_Bands[k][1] = Scale(c[1], 128.0f);
    m_Bands[k][2] = Scale(c[0], 128.0f);
    m_Bands[k][3] = Scale(c[3], 255.0f);
  }
}

sky_Dome::~sky_Dome() = default;

void sky_Dome::ApplyPalette(const u8* six) {
  for (int i = 0; i < 6; ++i) {
    for (int c = 0; c < 3; ++c) m_Palette[i][c] = static_cast<float>(six[3 * i + c]) / 255.0f;
    m_Palette[i][3] = 1.0f;
  }
}

bool sky_Dome::SetPalette(const u8* bytes, int size) {
  if (!bytes || size < kPaletteBytes) return false;
  ApplyPalette(bytes);
  return true;
}

void sky_Dome::Build(const Vec4& boundsMin, const Vec4& boundsMax) {
  m_Top = (boundsMax.y < 100.0f ? 100.0f : boundsMax.y + 40.0f) + 15.0f;
  m_Bottom = boundsMin.y - 20.0f;
  m_FadeOut = 255;
  m_FadeIn = 0;
  m_Index = 0;
}

int sky_Dome::Update(float darkness) {
  float x = darkness * 1.428f;
  if (x > 1.0f) x = 1.0f;
  for (int k = 0; k < 3; ++k) {
    const float* clear = m_Palette[k];
    const float* overcast = m_Palette[k + 3];
    // Bytes B, G, R, A against the colour's channels R, G, B, A.
    const int channel[4] = {2, 1, 0, 3};
    for (int b = 0; b < 4; ++b) {
      const int c = channel[b];
      const float scale = c == 3 ? 255.0f : 128.0f;
      const float target = (clear[c] + (overcast[c] - clear[c]) * x) * scale;
      int value = m_Bands[k][b];
      // Up one when below, then down one when above: a target between two bytes
      // leaves the byte where it is.
      if (static_cast<float>(value) < target) ++value;
      if (static_cast<float>(value) > target) --value;
      m_Bands[k][b] = static_cast<u8>(value);
    }
  }
  m_Index ^= 1;
  return 0;
}

void sky_Dome::Draw() {}

void sky_Dome::StartCloudFade() {
  m_FadeOut = 255;
  m_FadeIn = 0;
  m_FadePhase = 0;
  m_FadeTicks = 2;
}

void sky_Dome::StepCloudFade() {
  if (m_FadePhase == 0) {
    if (m_FadeIn > 254) {
      m_FadeIn = 255;
      m_FadePhase = 1;
      m_FadeTicks = 2;
    } else if (m_FadeTicks > 0) {
      --m_FadeTicks;
    } else {
      ++m_FadeIn;
      m_FadeTicks = 2;
    }
  } else if (m_FadeOut > 0) {
    if (m_FadeTicks > 0) {
      --m_FadeTicks;
    } else {
      --m_FadeOut;
      m_FadeTicks = 2;
    }
  } else {
    m_FadeTicks = 2;
  }
}
