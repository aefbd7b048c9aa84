#include "hud/hud_TrackMap.h"

#include <cstdio>

#include "core/maths/math_Float.h"
#include "hud/hud_Sprites.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/texture/gfx_TextureCache.h"

int hud_TrackMap::OthersShown(int gameType, int sessionKind) {
  if (gameType == 5) return 1;
  return (gameType == 3 || gameType == 4) && sessionKind == 7 ? 1 : 0;
}

hud_TrackMap::hud_TrackMap(int introNo, int othersShown) : m_OthersShown(othersShown) {
  // mend: the row was indexed by the track's "introNo" unchecked, so a description with
  // a value outside 0-16 read past the table. Such a track has no map.
  if (introNo < 0 || introNo >= kRows) {
    std::printf("Track map: introNo %d names no map row; no map\n", introNo);
    return;
  }
  m_pRow = &hud_kMapTable[introNo];
  if (m_pRow->rotation != 0.0) {
    const double radians = m_pRow->rotation * 0.017453292519943295;
    m_Sin = Double_Sin(radians);
    m_Cos = Double_Cos(radians);
  }
  char name[64];
  std::snprintf(name, sizeof name, "maps\\%s.tga", m_pRow->name);
  m_pMap = gfx_TextureCache::Get()->Load(name, -1);
  m_pBlobs = gfx_TextureCache::Get()->Load("maps\\blobs.tga", -1);
}

hud_TrackMap::~hud_TrackMap() {
  if (m_pMap != nullptr) gfx_TextureCache::Get()->ReleaseRef(&m_pMap);
  if (m_pBlobs != nullptr) gfx_TextureCache::Get()->ReleaseRef(&m_pBlobs);
}

void hud_TrackMap::ToScreen(float x, float z) {
  if (m_pRow == nullptr) return;
  const int mx = static_cast<int>(x / m_pRow->xScale);
  const int mz = static_cast<int>(-z / m_pRow->yScale);
  int rx = mx, rz = mz;
  if (m_pRow->rotation != 0.0) {
    rx = static_cast<int>(mx * m_Cos + mz * m_Sin);
    rz = static_cast<int>(-mx * m_Sin + mz * m_Cos);
  }
  m_DotX = rx + m_pRow->xOffset + 447;
  m_DotY = rz + m_pRow->yOffset + 274;
}

void hud_TrackMap::DrawDot(const hud_MapCar& car, unsigned rgb, int alpha) {
  ToScreen(car.x, car.z);
  const u32 colour = rgb | static_cast<u32>(alpha & 0xFF) << 24;
  const hud_Sprite dot = {m_DotX - 4, m_DotY - 4, m_DotX + 4, m_DotY + 4, 0, 0, 8, 8, colour};
  hud_DrawSprites(&dot, 1);
  if (m_LastDotCount < 4) m_LastDotColour[m_LastDotCount++] = colour;
}

void hud_TrackMap::Draw(const hud_MapFrame& frame) {
  m_LastMapAlpha = -1;
  m_LastDotCount = 0;
  if (m_pRow == nullptr) return;
  // The fade follows the car view's flag indicator: opaque without one, fading as it
  // slides in, gone once the slide reaches 68.
  float f = 1.0f;
  int mapAlpha = 127;
  if (frame.flag == -1) {
    m_Faded = 0;
  } else {
    const int c = frame.slide;
    if (c >= 68) return;
    if (c > 0) {
      f = 1.0f - static_cast<float>(c) / 68.0f;
      mapAlpha = static_cast<int>(f * 0.5f * 255.0f);
      m_Faded = 1;
    }
  }
  m_LastMapAlpha = mapAlpha;
  gfx_RenderQueue::SetTexture(m_pMap);
  const hud_Sprite map = {383, 210, 511, 338, 0, 0, 128, 128, hud_Rgba(127, 127, 127, mapAlpha)};
  hud_DrawSprites(&map, 1);
  gfx_RenderQueue::SetTexture(m_pBlobs);
  const int a = static_cast<int>(f * 0.8f * 255.0f);
  const int me = frame.player.position;
  if (m_OthersShown) {
    if (me != 0 && frame.leader.present) DrawDot(frame.leader, kLeaderRgb, a);
    if (me >= 2 && frame.ahead.present) DrawDot(frame.ahead, kAheadRgb, a);
    // The car behind the last one wraps round to the leader, which is skipped.
    if (frame.behind.present && frame.behind.position > me && !frame.behind.out)
      DrawDot(frame.behind, kBehindRgb, a);
  }
  if (frame.player.present) DrawDot(frame.player, kPlayerRgb, a);
}
