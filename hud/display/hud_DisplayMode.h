// The in-race display's mode: whether the HUD is shown, hidden, or in its replay form.
// The race code switches it (a player's car entering the pit lane hides it, leaving the
// pit lane or being put back on the track shows it again); the user can switch it off.
//
// Modes of SetMode: 0 hide, 1 flip the user's switch-off, 2 show unless the user
// switched it off, 3 replay (with the replay progress strip). The HUD itself, which
// follows the mode, is not part of the program yet.
#pragma once

class hud_DisplayMode {
 public:
  enum Mode { kHide = 0, kFlipUserOff = 1, kShow = 2, kReplay = 3 };

  // The one display mode, made on first use.
  static hud_DisplayMode* Get();
  static void Destroy();
  // host: forgets the previous machine's object (its memory went with that machine).
  // On the HUD's start-up list.
  static void ForgetMachine();

  void SetMode(int mode);
  // The mode last set (0..3), and whether the display shows now.
  int Mode() const { return m_Mode; }
  bool Shown() const { return m_Shown != 0; }
  int UserOff() const { return m_UserOff; }

 private:
  hud_DisplayMode() = default;
  int m_Mode = kShow;
  int m_UserOff = 0;  // the user switched the display off
  int m_Shown = 1;
};

// The debug message sink of the race code: the race rules write on channel 0. It
// prints nothing in this build; the messages are counted, and the last one kept, so that
// tests can see them.
void hud_DebugPrintf(int channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
int hud_DebugCount();
const char* hud_DebugLast();
