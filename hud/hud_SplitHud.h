// The HUD of a two-player race on a split screen (render layer OverlayBack, 25): a block
// of read-outs for each car, the first car's in the top half and the second's in the
// bottom one, a divider across the middle with a marker on the leading player's side,
// and the time gap between the two cars in the centre. It is the display mode's HUD
// through its gauge panel (main text of 1600 glyphs) and has no tint. The game client
// hands it both cars' readings each frame.
#pragma once

#include "core/text/str_WString.h"
#include "hud/hud_GaugePanel.h"
#include "render/scene/scn_Renderable.h"

class hud_SplitHud : public scn_Renderable, public hud_GaugePanel {
 public:
  // What a half shows of its car.
  struct Car {
    int finished = 0;        // the server reported the car's finish
    int racePosition = 0;    // 0 the leader
    int lapNumber = 0;
    int lapStart = 0;        // race ms, 0 none
    int lastLap = 0;
    int bestLap = 0;
    int bestLapSetAt = 0;    // race ms, 0 once its blinking is over
    int gear = 0;            // -1 reverse, 0 neutral
    float rpm = 0.0f;
    float maximumRpm = 0.0f;  // rad/s
    float speed = 0.0f;      // m/s
    int sessionState = 0;    // 1: the result banner shows
    int driverState = 0;     // the state word of the car's driver record on the server
    int gapAhead = 0;        // ms to the car ahead in the race
  };
  // The banner's and the gap's texts of the last frame, for tests.
  struct Shown {
    int drew = 0;
    int half[2] = {};         // 1 while a half's read-outs showed
    int markerTop = 0;        // the leader marker on the top half's side
    int shiftLight[2] = {};
    char gear[2][4] = {};
    char laps[2][16] = {};
    char lapTime[2][16] = {};
    int bestShown[2] = {};
    char gap[16] = {};
    int banner[2] = {};
  };

  // laps and drivers: the session's lap count and its number of drivers.
  hud_SplitHud(int laps, int drivers);
  ~hud_SplitHud() override;
  void Draw() override;
  // The lap-timer form printed shadowed into the timer digits at (x, y).
  void PrintTime(int milliseconds, int x, int y);
  // A text on a stretched strip (y + 180), the text black and centred at (256, y + 188).
  void DrawBanner(const wchar16* text, int y);
  // "R", "N", "1" to "7"; an empty text for a gear outside -1 to 7.
  static const char* GearName(int gear);
  // The laps read-out: the lap clamped to 1 .. laps.
  static int LapShown(int lapNumber, int laps);

  const Shown& LastShown() const { return m_Shown; }

  Car m_Cars[2];
  int m_Now = 0;  // the server's race clock, ms, set by the owner each frame
  int m_Laps;
  int m_Drivers;

 private:
  void DrawHalf(int i);
  TextObject* m_pBanner;
  Shown m_Shown;
};
