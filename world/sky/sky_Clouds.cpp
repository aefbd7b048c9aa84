/*
 * Makes the cloud images one row per call and hands each finished image to the sky dome's
 * cross-fade. The singleton's constructor points each image at a loaded texture's own pixel level
 * when that level has the plain 8-bit 256 x 256 form; otherwise it allocates a block of its own.
 * BeginImage aims the row generator at noise maps 0 and 1 and at the image that is not current.
 * MakeRow writes one row. When an image completes, Update steps blend, cover and clearness, swaps
 * and uploads, starts the dome's fade, and makes no rows until that fade is done.
 */
#include "world/sky/sky_Clouds.h"

#include <cmath>
#include <cstring>

#include <cstdio>

#include "core/memory/mem_Heap.h"
#include "render/texture/Texture.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureCache.h"
#include "render/texture/gfx_TextureRecord.h"
#include "world/sky/sky_Dome.h"
#include "world/sky/sky_NoiseMaps.h"

namespace {

// Destroy deletes the object this points to. ForgetMachine only drops the pointer.
sky_Clouds* s_pClouds = nullptr;

const char* const kTextureNames[2] = {"tracks\\textures\\clouddata\\cloud256a.tga",
                                      "tracks\\textures\\clouddata\\cloud256b.tga"};

// Moves value towards target by at most step, never past it.
float Approach(float value, float target, float step) {
  // Example: Approach(0.9, 0.96, 0.05) gives 0.95, and the next call gives 0.96.
  if (value < target) return value + step < target ? value + step : target;
  if (value > target) return value - step > target ? value - step : target;
  return value;
}

}  // namespace

sky_Clouds* sky_Clouds::Get() {
  if (!s_pClouds) s_pClouds = new sky_Clouds;
  return s_pClouds;
}

sky_Clouds* sky_Clouds::GetIfMade() { return s_pClouds; }

void sky_Clouds::Destroy() {
  delete s_pClouds;
  s_pClouds = nullptr;
}

void sky_Clouds::ForgetMachine() { s_pClouds = nullptr; }

sky_Clouds::sky_Clouds() {
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  for (int i = 0; i < 2; ++i) {
    m_pTextures[i] = cache->Load(kTextureNames[i], -1);
    gfx_TextureRecord* record = m_pTextures[i] ? m_pTextures[i]->GetRecord() : nullptr;
    // Only a single-level record is accepted. Its level must have the exact size, depth, unpacked
    // form, pixels and palette that the clouds write into.
    gfx_TextureLevel* level = record && record->levels && record->levelCount == 1 ? record->levels[0] : nullptr;
    if (level && level->width == kSize && level->height == kSize && level->bitsPerPixel == 8 && !level->packed &&
        level->pixels && level->paletteData) {
      m_pImages[i] = level->pixels;
      m_pPalettes[i] = level->paletteData;
      Texture_SetUploadReturns(record);
    } else {
      if (m_pTextures[i]) std::printf("sky: %s is not a plain 256 x 256 8-bit level: the clouds are not shown\n", kTextureNames[i]);
      // This block is the clouds' own and is freed in the destructor. Its palette pointer stays
      // null, so BuildPalette skips it.
      m_pImages[i] = static_cast<u8*>(Mem_Alloc(kBytes));
      m_OwnImage[i] = true;
    }
    // Both images start as index 0, which is clear sky.
    std::memset(m_pImages[i], 0, kBytes);
  }
  // A forced build puts every palette parameter at its target at once.
  BuildPalette(1);
}

sky_Clouds::~sky_Clouds() {
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  for (int i = 0; i < 2; ++i) {
    if (m_pTextures[i]) cache->ReleaseRef(&m_pTextures[i]);
    if (m_OwnImage[i]) Mem_Free(m_pImages[i]);
  }
}

void sky_Clouds::SetCover(float cover, float x) {
  // Example: x = 0 gives 0.275 x 255 = 70.125, x = 1 gives 0.75 x 255 = 191.25, and x = -1 gives
  // |-0.2| x 255 = 51.
  const float clearness = std::fabs(0.475f * x + 0.275f) * 255.0f;
  m_ClearnessTarget = clearness < 255.0f ? clearness : 255.0f;
  const float c = std::fabs(cover);
  m_CoverTarget = c < 1.0f ? c : 1.0f;
  // While this flag is set, Update keeps making rows and moving cover and clearness toward their
  // targets.
  m_Changing = 1;
}

void sky_Clouds::BeginImage() {
  const sky_NoiseMaps* maps = sky_NoiseMaps::Get();
  m_pRowA = maps->GetMap(0);
  m_pRowB = maps->GetMap(1);
  m_pOut = m_pImages[m_Current ^ 1];
  // Blend and clearness are fixed for the whole image, so a change made partway through shows only
  // from the next image.
  m_RowParams[0] = m_Blend;
  m_RowParams[1] = 1.0f - m_Blend;
  m_RowParams[2] = m_Clearness;
  m_RowParams[3] = 0.0f;
  m_Progress = 0;
}

bool sky_Clouds::MakeRow() {
  const float a = m_RowParams[0], b = m_RowParams[1], clear = m_RowParams[2];
  for (int x = 0; x < kSize; ++x) {
    // Example: with blend 1, A = 200 and clearness 127.5, the value is 72.5, stored as 72. An A of
    // 100 gives a negative value, stored as 0.
    const float v = static_cast<float>(m_pRowA[x]) * a + static_cast<float>(m_pRowB[x]) * b - clear;
    m_pOut[x] = static_cast<u8>(v > 0.0f ? static_cast<int>(v) : 0);
  }
  m_pRowA += kSize;
  m_pRowB += kSize;
  m_pOut += kSize;
  m_Progress += kSize;
  // After row 256, m_Progress is 65536, the first value above kBytes - 1, so the image completes
  // exactly then.
  return m_Progress > kBytes - 1;
}

void sky_Clouds::SwapTextures(int upload) {
  if (upload && m_pTextures[m_Current]) m_pTextures[m_Current]->Upload();
  m_Current ^= 1;
}

bool sky_Clouds::Update(int generate, int force) {
  sky_Dome* dome = sky_Dome::Get();
  if (m_FadePending) {
    // While the dome's fade runs, each call steps it and makes no row. A forced call steps the
    // fade once and then carries on.
    if (dome->IsCloudFadeDone()) {
      m_FadePending = 0;
    } else {
      dome->StepCloudFade();
      if (!force) return false;
    }
  }
  bool made = false;
  if (force) {
    m_Clearness = m_ClearnessTarget;
    m_Cover = m_CoverTarget;
    m_Changing = 0;
    BeginImage();
    // A forced update makes a whole image in one call, with cover and clearness already at their
    // targets.
    while (!MakeRow()) {
    }
    // Both images hold the same picture, so the fade this starts changes nothing.
    std::memcpy(m_pImages[m_Current], m_pImages[m_Current ^ 1], kBytes);
    // Each swap uploads the current texture and then flips the index, so two swaps upload both
    // textures and leave the index where it was.
    SwapTextures(1);
    SwapTextures(1);
    dome->StartCloudFade();
    BeginImage();
  } else if (generate || m_Changing) {
    // The first image begins here when no forced update came first (the weather's
    // first step makes one).
    if (!m_pOut) BeginImage();
    made = true;
    if (MakeRow()) {
      if (generate) {
        // The blend falls by 0.1 per finished image until it leaves the range 0 to 1. Then the
        // step's sign flips and the blend sweeps back; the value that went outside the range is
        // kept.
        m_Blend -= m_BlendStep;
        if (m_Blend < 0.0f || m_Blend > 1.0f) m_BlendStep = -m_BlendStep;
      }
      if (m_Changing) {
        // Example: clearness moving from 127.5 to 70.125 passes 114.75, 102, 89.25 and 76.5, then
        // stops at the target, so it takes five images.
        m_Cover = Approach(m_Cover, m_CoverTarget, 0.05f);
        m_Clearness = Approach(m_Clearness, m_ClearnessTarget, 12.75f);
        // Snapping within 0.001 lets the equality test below end the change despite rounding
        // error.
        if (std::fabs(m_Cover - m_CoverTarget) < 0.001f) m_Cover = m_CoverTarget;
        if (std::fabs(m_Clearness - m_ClearnessTarget) < 0.001f) m_Clearness = m_ClearnessTarget;
        if (m_Cover == m_CoverTarget && m_Clearness == m_ClearnessTarget) m_Changing = 0;
      }
      BeginImage();
      SwapTextures(1);
      dome->StartCloudFade();
      // Rows stop until the dome reports that the fade is done.
      m_FadePending = 1;
    }
  }
  BuildPalette(force);
  return made;
}

void sky_Clouds::BuildPalette(int force) {
  // Example: clearness 127.5 gives (1 - 0.225 x 2.1052632 - 0.25) / 0.875 = 0.3158. Clearness
  // 70.125 gives 0.75 / 0.875 = 0.857, and any clearness up to about 55 clamps to 1.
  float a = (1.0f - (m_Clearness / 255.0f - 0.275f) * 2.1052632f - 0.25f) / 0.875f;
  a = a < 0.0f ? 0.0f : a > 1.0f ? 1.0f : a;
  m_Darkness = a;
  // Example: darkness 0.3158 gives ramp 173 (from 173.42), clear entries 11 (from 11.89) and top
  // 236.37.
  const s32 rampTarget = static_cast<s32>((1.0f - a) * 5.0f + 170.0f);
  const s32 clearTarget = static_cast<s32>((1.0f - a) * 13.0f + 3.0f);
  m_TopTarget = (1.0f - a) * 59.0f + 196.0f;
  m_RampTarget = rampTarget;
  m_ClearEntriesTarget = clearTarget;
  if (force) {
    m_Top = m_TopTarget;
    m_Ramp = m_RampTarget;
    m_ClearEntries = m_ClearEntriesTarget;
  } else {
    // A whole step each frame, without settling on a target between two steps.
    if (m_Top < m_TopTarget) {
      m_Top += 1.0f;
    } else if (m_Top > m_TopTarget) {
      m_Top -= 1.0f;
    }
    m_Ramp += m_Ramp < m_RampTarget ? 1 : m_Ramp > m_RampTarget ? -1 : 0;
    m_ClearEntries += m_ClearEntries < m_ClearEntriesTarget ? 1 : m_ClearEntries > m_ClearEntriesTarget ? -1 : 0;
  }
  const int h = m_ClearEntries;
  float d = m_Top;
  // Each entry's grey falls by step from D and is held at 97 once it gets there. Example: D 255
  // and N 175 give a step of 158 / 175 = 0.903.
  const float step = (m_Top - 97.0f) / static_cast<float>(m_Ramp);
  int e = 0;
  for (int i = 0; i < 256; ++i) {
    const u8 grey = static_cast<u8>(static_cast<int>(d));
    u8* entry = m_Palette + 4 * i;
    entry[0] = entry[1] = entry[2] = grey;
    entry[3] = static_cast<u8>(e);
    d -= step;
    if (d < 97.0f) d = 97.0f;
    // Alpha is written before this entry's increment. Example: with H = 16, entries up to 17 have
    // alpha 0, entries 17-19 add 1, entries 20-23 add 2, and from 24 on each adds 4, reaching the
    // cap of 127 at entry 52.
    if (e < 127 && i > h) {
      e += i < h + h / 4 ? 1 : i < h + h / 2 ? 2 : 4;
      if (e > 127) e = 127;
    }
  }
  // Both textures' palettes, in the storage order.
  for (u8* palette : m_pPalettes) {
    if (!palette) continue;
    // PaletteSlot is its own inverse, so reading staged entry PaletteSlot(j) into position j puts
    // each staged entry at its storage position.
    for (int j = 0; j < 256; ++j) std::memcpy(palette + 4 * j, m_Palette + 4 * PaletteSlot(j), 4);
  }
}
