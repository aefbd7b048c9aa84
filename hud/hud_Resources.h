// The fonts and bitmaps that everything drawn over the race shares: the HUDs, the TV
// captions, the in-race menus and screens, the garage and the time-attack screens. Each
// has a slot and a getter that fills the slot on first use: fonts from the font cache,
// bitmaps from the texture cache (the HUD-bits bitmaps loaded with the cache's mode word
// 0, point sampling). The game flow preloads most of them when a race's assets are
// loaded and releases them all when they are unloaded, so every race loads them afresh.
//
// The cache owns one use of each font and one reference of each bitmap it holds;
// callers of a getter borrow the pointer and never release it. A bitmap that cannot be
// loaded leaves its slot empty, and the next call tries again. Main thread only.
#pragma once

class Font;
class gfx_Texture;

class hud_Resources {
 public:
  static constexpr int kFontSlots = 14;
  static constexpr int kBitmapSlots = 9;

  // The one cache, made with every slot empty on first use.
  static hud_Resources* Get();
  // host: forgets the previous machine's cache (its memory went with it).
  static void ForgetMachine();

  Font* TelemetryFont();
  Font* GaugeFont() { return TelemetryFont(); }
  Font* GarageFont() { return TelemetryFont(); }
  Font* LedFont();
  // Laid out 3 units higher (vertical glyph offset -3.0, set when it is acquired).
  Font* MicrobusFont();
  Font* SevenSegmentLargeFont();
  Font* SevenSegmentSmallFont();
  Font* SevenSegmentTimersFont();
  Font* HudLabelFont();
  Font* SecretCodeFont();
  Font* TvClassicFont();
  Font* TvClassicTitleFont();
  Font* TvClassicGridNamesFont();
  Font* TvClassicGridNumsFont();
  Font* TvClassicGridSmallFont();
  Font* JigFont();

  gfx_Texture* ButtonsBitmap();
  gfx_Texture* HudBits();
  gfx_Texture* HudBitsA();
  gfx_Texture* HudBitsB();
  gfx_Texture* HudBitsC();
  gfx_Texture* HudBitsD();
  gfx_Texture* HudBitsE();
  gfx_Texture* LeaderboardStrip();
  gfx_Texture* MenuStrip() { return LeaderboardStrip(); }
  gfx_Texture* ReplayHudBits();

  // Fills the race's slots (the jig font only in region 2); filled slots keep theirs.
  void Preload();
  // Empties every slot: each font and bitmap goes back to its cache.
  void ReleaseAll();
  // Releases only the result-code font.
  void ReleaseSecretCodeFont();

  // Slot contents (null while empty), in the order of the tables in hud_Resources.cpp.
  Font* FontSlot(int i) const { return m_Fonts[i]; }
  gfx_Texture* BitmapSlot(int i) const { return m_Bitmaps[i]; }

 private:
  hud_Resources() = default;
  Font* GetFont(int slot);
  gfx_Texture* GetBitmap(int slot, int mode);
  Font* m_Fonts[kFontSlots] = {};
  gfx_Texture* m_Bitmaps[kBitmapSlots] = {};
};
