/*
 * Draws the gear digit, the fuel label and the fuel needle with its warning lamp. Build stores the
 * gauge's origin and records a three-sprite backdrop into a detached packet, handing any earlier
 * packet to Scene_FreeAfterFrame. Draw replays that packet on HUD bits A and draws both texts.
 * Outside time attack it then builds and queues the needle sprites on HUD bits C from the fuel
 * left in laps. m_BlinkTime and m_WarningColour carry the lamp's blink state from one Draw to the
 * next.
 */
#include "hud/hud_GearFuelGauge.h"

#include <cstdio>

#include "hud/hud_Resources.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/text/TextObject.h"
#include "soundclient/snd_Interface.h"

namespace {

constexpr u32 kNeutral = 0x7F7F7F7Fu;
constexpr u32 kRed = 0x7F00007Fu;  // R 127, G 0, B 0, A 127

struct Sprite {
  int x0, y0, x1, y1, u0, v0, u1, v1;
  u32 colour;
};

// One packet of textured, blended sprites with the depth test ALWAYS.
void BuildSprites(gfx_PacketBuilder* b, const Sprite* sprites, int count) {
  // The z test is set to 1 for the sprites and back to 3 after them, so the packet leaves the 3
  // setting in place for whatever follows.
  b->Begin(0, 0);
  b->BeginTag();
  b->BeginGsRegs(0);
  b->SetZTest(1);
  b->SetAlpha(0, 1, 0, 1, 0);
  b->SetSpritePrim(1, 1);
  for (int i = 0; i < count; ++i) {
    const Sprite& s = sprites[i];
    b->AddSprite(s.x0, s.y0, s.x1, s.y1, s.colour, s.u0, s.v0, s.u1, s.v1);
  }
  b->SetZTest(3);
  b->EndGsRegs();
  b->EndTag();
  b->End();
}

}  // namespace

// Both text objects are created here and owned until the destructor: the fuel label has room for
// 1000 glyphs, the gear digit for 100.
hud_GearFuelGauge::hud_GearFuelGauge() {
  hud_Resources* r = hud_Resources::Get();
  m_pFuelLabel = new TextObject(r->MicrobusFont(), 0xFFFFFFFF, 1000, 0.0f, 0.0f);
  m_pFuelLabel->SetAlignment(1);
  m_pGearDigit = new TextObject(r->SevenSegmentLargeFont(), 0xFFFFFFFF, 100, 0.0f, 0.0f);
  m_pGearDigit->SetAlignment(1);
  m_pGearDigit->SetSpacing(0.5f);
}

hud_GearFuelGauge::~hud_GearFuelGauge() {
  // The backdrop list may still be null here if Build never ran.
  Scene_FreeAfterFrame(m_pBackdropList);
  delete m_pFuelLabel;
  delete m_pGearDigit;
}

void hud_GearFuelGauge::Build(int x, int y) {
  m_OriginX = x;
  m_OriginY = y;
  // The first sprite's right edge is 100 on the screen, wherever the gauge stands.
  const Sprite sprites[3] = {
      {x, y, 100, y + 68, 0, 60, 74, 127, kNeutral},
      {x + 75, y, x + 127, y + 36, 76, 60, 127, 95, kNeutral},
      {x + 75, y + 36, x + 133, y + 68, 70, 96, 127, 127, kNeutral},
  };
  gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
  BuildSprites(b, sprites, 3);
  // Rebuilding replaces the backdrop: the old packet goes to Scene_FreeAfterFrame before the new
  // one is detached, so calling Build twice keeps only one list.
  Scene_FreeAfterFrame(m_pBackdropList);
  m_pBackdropList = b->Detach();
  // Build also restores the colour, alignment and spacing the constructor gave both texts.
  m_pGearDigit->SetColour(0xFFFFFFFF);
  m_pGearDigit->SetAlignment(1);
  m_pGearDigit->SetSpacing(0.5f);
  m_pFuelLabel->SetColour(0xFFFFFFFF);
  m_pFuelLabel->SetAlignment(1);
}

void hud_GearFuelGauge::GearText(char* out, int size, int gear) {
  const auto n = static_cast<std::size_t>(size);
  // Only -1 and 0 get letters; any other value, including other negatives such as -2, prints as a
  // number, cut to size by snprintf.
  if (gear == -1) {
    std::snprintf(out, n, "R");
  } else if (gear == 0) {
    std::snprintf(out, n, "N");
  } else {
    std::snprintf(out, n, "%d", gear);
  }
}

float hud_GearFuelGauge::LapsOfFuel(float fuel, float fuelPerLap) {
  // mend: a track whose fuel use per lap is 0 divided by it; such a car never runs low.
  if (!(fuelPerLap > 0.0f)) return fuel > 0.0f ? 1000.0f : 0.0f;
  // Example: 30 units at 15 per lap gives 2.0 laps, just at the blink threshold in Draw.
  return fuel / fuelPerLap;
}

int hud_GearFuelGauge::NeedleOffset(float fuel, float fuelPerLap) {
  // Same guard as LapsOfFuel: with no use per lap, any fuel left puts the needle at full scale.
  if (!(fuelPerLap > 0.0f)) return fuel > 0.0f ? 54 : 0;
  // 54 units span 40 laps of fuel. With 15 per lap, 300 units gives 54 / 600 * 300 = 27. The !(r >
  // 0) test also maps NaN and negative fuel to 0, and the cast truncates.
  float r = 54.0f / (fuelPerLap * 40.0f) * fuel;
  if (!(r > 0.0f)) r = 0.0f;
  if (r > 54.0f) r = 54.0f;
  return static_cast<int>(r);
}

void hud_GearFuelGauge::Draw(int soundId, int timeAttack, float fuelPerLap, int raceMs, int gear, float fuel) {
  // Both texts are cleared first so each Draw holds only this frame's glyphs.
  m_pFuelLabel->Clear();
  m_pGearDigit->Clear();
  char text[16];
  GearText(text, sizeof text, gear);
  m_pGearDigit->SetPen(static_cast<float>(m_OriginX + 23), static_cast<float>(m_OriginY + 13));
  m_pGearDigit->SetText(text);
  gfx_RenderQueue::SetTexture(hud_Resources::Get()->HudBitsA());
  if (m_pBackdropList != nullptr) gfx_RenderQueue::Call(m_pBackdropList);
  m_pFuelLabel->SetPen(static_cast<float>(m_OriginX + 83), static_cast<float>(m_OriginY + 48));
  // The label and gear digit are queued before the time-attack return, so the gear shows in every
  // session.
  m_pFuelLabel->SetTextId(896, 0);
  m_pFuelLabel->Draw(0.0f, 0.0f, nullptr);
  m_pGearDigit->Draw(0.0f, 0.0f, nullptr);
  if (timeAttack) return;
  const float laps = LapsOfFuel(fuel, fuelPerLap);
  const int r = NeedleOffset(fuel, fuelPerLap);
  // The lamp colour resets each frame; only the low-fuel branch can turn it red.
  m_WarningColour = kNeutral;
  if (laps < 2.0f) {
    const float now = static_cast<float>(raceMs);
    // Example: with m_BlinkTime 1000 the lamp stays plain until race time 1333, is red from 1334,
    // and past 1666 the base moves to now, restarting the cycle. A race clock running backwards
    // gives a negative d and keeps the lamp plain.
    const float d = now - m_BlinkTime;
    if (d > 333.0f) {
      m_WarningColour = kRed;
      if (d > 666.0f) m_BlinkTime = now;
    }
    // The sound module hears only below 0.01 laps or between 1.9 and 2. The value sent is laps
    // times 1000, so 1.95 laps sends 1950.
    if (laps < 0.01f || laps > 1.9f) snd_Interface::Get()->ReportHudEvent(soundId, static_cast<int>(laps * 1000.0f));
  }
  gfx_RenderQueue::SetTexture(hud_Resources::Get()->HudBitsC());
  // The needle moves right of origin + 52 by the offset, 0 to 54 pixels.
  const int o = m_OriginX + r + 52;
  const int y = m_OriginY;
  gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
  // At exactly no fuel the needle alone, in red; otherwise the needle and the lamp.
  const bool empty = fuel == 0.0f;
  const Sprite needle[2] = {{o, y + 6, o + 18, y + 27, 94, 0, 111, 20, empty ? kRed : kNeutral},
                            {o + 7, y + 13, o + 13, y + 22, 96, 22, 103, 29, m_WarningColour}};
  BuildSprites(b, needle, empty ? 1 : 2);
  // Unlike the backdrop, this packet is not detached; the builder's packet address is queued
  // directly each frame.
  gfx_RenderQueue::Call(b->GetPacket().address);
}
