/*
 * Holds the HUD's fonts and bitmaps in one lazily made instance. Each slot starts null and is
 * filled from the font or texture cache on its first request. The slot enums index the name and
 * mode tables, so an entry added to one must go at the same place in the others. Preload fills
 * most slots ahead of use, and ReleaseAll returns every held slot and empties it, so any later
 * getter loads its slot again.
 */
#include "hud/hud_Resources.h"

#include "core/system/Region.h"
#include "render/text/Font.h"
#include "render/text/FontCache.h"
#include "render/texture/gfx_TextureCache.h"

namespace {

// Made on the first Get. ForgetMachine only clears it and leaves the old instance and its holdings
// untouched, so the next Get builds a fresh one with empty slots.
hud_Resources* s_pResources = nullptr;

enum FontSlot {
  kTelemetry,
  kLed,
  kMicrobus,
  kSevenSegmentLarge,
  kSevenSegmentSmall,
  kSevenSegmentTimers,
  kHudLabel,
  kSecretCode,
  kTvClassic,
  kTvClassicTitle,
  kTvGridNames,
  kTvGridNums,
  kTvGridSmall,
  kJig,
};

const char* const kFontNames[hud_Resources::kFontSlots] = {
    "fonts\\Orvel_telemetry_white",
    "fonts\\ledfont",
    "fonts\\microbus",
    "fonts\\7segmentlarge",
    "fonts\\7segmentsmall",
    "fonts\\7segmenttimers",
    "fonts\\hudlabelfont",
    "fonts\\secretcode",
    "fonts\\tv_classic",
    "fonts\\tv_classic_title",
    "fonts\\tv_classic_grid_names",
    "fonts\\tv_classic_grid_nums",
    "fonts\\tv_classic_grid_small",
    "fonts\\jig",
};

enum BitmapSlot {
  kButtons,
  kHudBits,
  kHudBitsA,
  kHudBitsB,
  kHudBitsC,
  kHudBitsD,
  kHudBitsE,
  kLeaderboardStrip,
  kReplayHudBits,
};

// The file names are passed to the texture cache exactly as written.
const char* const kBitmapNames[hud_Resources::kBitmapSlots] = {
    "backdrop\\buttons.tga",   "fonts\\hud_bits.tga",  "fonts\\hudbitsa.tga",
    "fonts\\hudbitsb.tga",     "fonts\\hudbitsc.tga",  "fonts\\hudbitsd.tga",
    "fonts\\hudbitsE.tga",     "tracks\\textures\\lbstrip.tga", "fonts\\replay_hud_bits.tga",
};

// The mode word of each bitmap's getter: 0 (point sampling) for the HUD bits.
const int kBitmapModes[hud_Resources::kBitmapSlots] = {1, 0, 0, 0, 0, 0, 0, 1, 0};

}  // namespace

hud_Resources* hud_Resources::Get() {
  if (s_pResources == nullptr) s_pResources = new hud_Resources;
  return s_pResources;
}

void hud_Resources::ForgetMachine() { s_pResources = nullptr; }

// slot must be a FontSlot value below kFontSlots, as it indexes the tables unchecked.
Font* hud_Resources::GetFont(int slot) {
  // A failed acquire leaves the slot null, so the next call tries again. The microbus font's Y
  // offset of -3 is set only here, when the font is acquired.
  if (m_Fonts[slot] == nullptr) {
    m_Fonts[slot] = FontCache::Get()->Acquire(kFontNames[slot]);
    if (slot == kMicrobus && m_Fonts[slot] != nullptr) m_Fonts[slot]->SetYOffset(-3.0f);
  }
  return m_Fonts[slot];
}

gfx_Texture* hud_Resources::GetBitmap(int slot, int mode) {
  // The mode counts only on the first load, and a cached bitmap is returned whatever mode a later
  // call passes. Mode 0 switches the cache to mode 0 for this one load and then sets mode 1, not
  // the mode that was set before.
  if (m_Bitmaps[slot] == nullptr) {
    gfx_TextureCache* cache = gfx_TextureCache::Get();
    if (mode == 0) cache->SetMode(0);
    m_Bitmaps[slot] = cache->Load(kBitmapNames[slot], -1);
    if (mode == 0) cache->SetMode(1);
  }
  return m_Bitmaps[slot];
}

Font* hud_Resources::TelemetryFont() { return GetFont(kTelemetry); }
Font* hud_Resources::LedFont() { return GetFont(kLed); }
Font* hud_Resources::MicrobusFont() { return GetFont(kMicrobus); }
Font* hud_Resources::SevenSegmentLargeFont() { return GetFont(kSevenSegmentLarge); }
Font* hud_Resources::SevenSegmentSmallFont() { return GetFont(kSevenSegmentSmall); }
Font* hud_Resources::SevenSegmentTimersFont() { return GetFont(kSevenSegmentTimers); }
Font* hud_Resources::HudLabelFont() { return GetFont(kHudLabel); }
Font* hud_Resources::SecretCodeFont() { return GetFont(kSecretCode); }
Font* hud_Resources::TvClassicFont() { return GetFont(kTvClassic); }
Font* hud_Resources::TvClassicTitleFont() { return GetFont(kTvClassicTitle); }
Font* hud_Resources::TvClassicGridNamesFont() { return GetFont(kTvGridNames); }
Font* hud_Resources::TvClassicGridNumsFont() { return GetFont(kTvGridNums); }
Font* hud_Resources::TvClassicGridSmallFont() { return GetFont(kTvGridSmall); }
Font* hud_Resources::JigFont() { return GetFont(kJig); }

gfx_Texture* hud_Resources::ButtonsBitmap() { return GetBitmap(kButtons, kBitmapModes[kButtons]); }
gfx_Texture* hud_Resources::HudBits() { return GetBitmap(kHudBits, kBitmapModes[kHudBits]); }
gfx_Texture* hud_Resources::HudBitsA() { return GetBitmap(kHudBitsA, kBitmapModes[kHudBitsA]); }
gfx_Texture* hud_Resources::HudBitsB() { return GetBitmap(kHudBitsB, kBitmapModes[kHudBitsB]); }
gfx_Texture* hud_Resources::HudBitsC() { return GetBitmap(kHudBitsC, kBitmapModes[kHudBitsC]); }
gfx_Texture* hud_Resources::HudBitsD() { return GetBitmap(kHudBitsD, kBitmapModes[kHudBitsD]); }
gfx_Texture* hud_Resources::HudBitsE() { return GetBitmap(kHudBitsE, kBitmapModes[kHudBitsE]); }
gfx_Texture* hud_Resources::LeaderboardStrip() { return GetBitmap(kLeaderboardStrip, kBitmapModes[kLeaderboardStrip]); }
gfx_Texture* hud_Resources::ReplayHudBits() { return GetBitmap(kReplayHudBits, kBitmapModes[kReplayHudBits]); }

void hud_Resources::Preload() {
  // The LED, secret-code and two TV grid fonts (names, numbers) are left to load on demand, and
  // the jig font loads only when g_Region is 2.
  static const int kFonts[] = {kHudLabel,  kMicrobus,       kSevenSegmentLarge, kSevenSegmentSmall, kSevenSegmentTimers,
                               kTelemetry, kTvClassic,      kTvClassicTitle,    kTvGridSmall};
  for (int slot : kFonts) GetFont(slot);
  // Whichever call loads a bitmap first fixes its mode, so after Preload the replay bits stay in
  // mode 1 even when their getter asks for 0.
  GetBitmap(kHudBits, 0);
  GetBitmap(kLeaderboardStrip, 1);
  GetBitmap(kReplayHudBits, 1);  // in mode 1 here, unlike its getter
  static const int kBits[] = {kHudBitsA, kHudBitsB, kHudBitsC, kHudBitsD, kHudBitsE};
  for (int slot : kBits) GetBitmap(slot, 0);
  if (g_Region == 2) GetFont(kJig);
}

void hud_Resources::ReleaseAll() {
  // Lists all fourteen fonts, and the table below lists all nine bitmaps, so every held slot goes
  // back to its cache.
  static const int kFonts[] = {kHudLabel, kMicrobus,   kSevenSegmentLarge, kSevenSegmentSmall, kSevenSegmentTimers,
                               kTelemetry, kLed,       kTvClassic,         kTvClassicTitle,    kTvGridNums,
                               kTvGridNames, kTvGridSmall, kSecretCode,    kJig};
  for (int slot : kFonts) {
    if (m_Fonts[slot] != nullptr) FontCache::Get()->Release(m_Fonts[slot]);
    m_Fonts[slot] = nullptr;
  }
  static const int kBitmaps[] = {kHudBitsA, kHudBitsB, kHudBitsC,         kHudBitsD,    kHudBitsE,
                                 kButtons,  kHudBits,  kLeaderboardStrip, kReplayHudBits};
  for (int slot : kBitmaps) {
    if (m_Bitmaps[slot] != nullptr) gfx_TextureCache::Get()->ReleaseRef(&m_Bitmaps[slot]);
    // Nulling every slot, held or not, makes the next getter load afresh.
    m_Bitmaps[slot] = nullptr;
  }
  // mend: the release used to end by flushing the whole texture cache, which destroyed
  // the textures other owners still held (fonts with other users, the captions' and the
  // front end's bitmaps), leaving them with dangling handles. Only the cache's own
  // references are released.
}

void hud_Resources::ReleaseSecretCodeFont() {
  // Only the secret-code slot is returned, and the next SecretCodeFont call acquires it again.
  if (m_Fonts[kSecretCode] != nullptr) FontCache::Get()->Release(m_Fonts[kSecretCode]);
  m_Fonts[kSecretCode] = nullptr;
}
