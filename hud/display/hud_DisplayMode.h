// The one switch through which the game shows, hides and replaces the in-race HUD: the
// game client attaches the HUD it makes for the controlled cars, the server's HUD-mode
// message, the race code and the game flow select the mode, screens that cover the race
// hide the HUD and show it again, and replays show the director strip instead.
//
// SetMode: 0 hides the HUD; 1 flips the player's switch-off (the HUD shows exactly when
// it is now off); 2 shows it unless switched off; 3, unless switched off, puts up the
// director strip and hides the HUD. Any mode first removes the director strip. The
// switch-off survives every mode but 1. Without an attached HUD the HUD steps do nothing.
#pragma once

#include <cstdint>

class hud_DirectorBar;
class hud_GaugePanel;

class hud_DisplayMode {
 public:
  enum Mode { kHide = 0, kFlipUserOff = 1, kShow = 2, kReplay = 3 };

  // The one display mode, made with every field zero on first use.
  static hud_DisplayMode* Get();
  // The one display mode, or null while none is made (for tests).
  static hud_DisplayMode* Made();
  // Deletes the attached HUD and the director strip, then the object; the next Get
  // makes a new one (a race's assets are unloaded).
  static void Destroy();
  // host: forgets the previous machine's object (its memory went with that machine).
  // On the HUD's start-up list.
  static void ForgetMachine();

  void SetMode(int mode);
  // Deletes the HUD attached so far and attaches this one (null detaches). The panel's
  // virtual destructor deletes the whole HUD.
  void SetHud(hud_GaugePanel* panel);
  // A HUD is attached and visible.
  bool IsHudShown() const;
  void HideHud();
  int ShowHud();
  // The tint of the attached HUD, when it has one (R, G, B, A bytes).
  void SetHudColour(std::uint32_t colour);

  int Mode() const { return m_Mode; }
  int SwitchedOff() const { return m_SwitchedOff; }
  hud_DirectorBar* DirectorStrip() const { return m_pDirectorStrip; }
  hud_GaugePanel* Hud() const { return m_pHud; }

 private:
  hud_DisplayMode() = default;
  ~hud_DisplayMode();
  void SetVisible(int visible);
  int m_Mode = 0;
  int m_SwitchedOff = 0;
  hud_DirectorBar* m_pDirectorStrip = nullptr;
  hud_GaugePanel* m_pHud = nullptr;
};

// The debug-message sink of the race rules (channel 0), the race-director camera (2)
// and the TV director and commentary (3). It prints nothing. A test can hand a channel
// a sink, which then receives that channel's messages formatted.
using hud_DebugSink = void (*)(int channel, const char* text);
void hud_DebugPrintf(int channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Channels 0 to 7; null removes the sink.
void hud_SetDebugSink(int channel, hud_DebugSink sink);
