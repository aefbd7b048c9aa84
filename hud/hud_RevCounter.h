// The speed read-out and the rev-counter bars of the one-player HUD. The bars are
// polygons read once from "rpmBars.txt" and kept as prebuilt packets, green for the
// lowest and running through yellow and orange to red; the backdrop is HUD bits B's
// 128 x 78 picture.
//
// "rpmBars.txt", one number a line: N (bars, at most 30), offset x, offset y, scale x,
// scale y; then for each bar P (points, at most kMaxPoints) and P pairs x, y (each on a
// line of its own). A point lies on the screen at origin + offset + point x scale.
// A file that declares too many bars or points, holds a line that is not a number, or
// ends early is refused with a message: the counter then has no bars.
#pragma once

#include "platform/ee/eetypes.h"

class TextObject;

class hud_RevCounter {
 public:
  static constexpr int kMaxSegments = 30;
  static constexpr int kMaxPoints = 64;

  // One bar's outline, as read.
  struct Segment {
    int count;
    float x[kMaxPoints];
    float y[kMaxPoints];
  };
  // The file's contents.
  struct Bars {
    int count;
    float offsetX, offsetY, scaleX, scaleY;
    Segment segments[kMaxSegments];
  };
  // Reads the file's text; 0 with a message naming the fault (into why, size bytes)
  // when the text is refused.
  static int ParseRpmBars(const char* text, int size, Bars* bars, char* why, int whySize);

  hud_RevCounter();
  ~hud_RevCounter();
  hud_RevCounter(const hud_RevCounter&) = delete;
  hud_RevCounter& operator=(const hud_RevCounter&) = delete;

  // Stores the origin unless x is -1, reads "rpmBars.txt" and builds the lists.
  void LoadRpmBars(int x, int y);
  // speed in m/s, engine speeds in rpm.
  void Draw(float speed, float rpm, float maximumRpm);

  // The number of bars lit at rpm (0 to N).
  static int LitBars(int n, float rpm, float maximumRpm);
  // The colour of bar i of n (R, G, B, A bytes, R lowest).
  static u32 SegmentColour(int i, int n);
  // The speed shown: (int)(speed x 3.6) in km/h, else (int)(speed x 2.2) in mph.
  static int SpeedShown(float speed, int kilometres);

  int SegmentCount() const { return m_SegmentCount; }
  const void* SegmentList(int i) const { return m_SegmentLists[i]; }
  const void* BackdropList() const { return m_pBackdropList; }
  int OriginX() const { return m_OriginX; }
  int OriginY() const { return m_OriginY; }

 private:
  int m_SegmentCount = 0;
  int m_OriginX = 0;
  int m_OriginY = 0;
  void* m_SegmentLists[kMaxSegments] = {};
  void* m_pBackdropList = nullptr;
  TextObject* m_pUnitText;
  TextObject* m_pSpeedDigits;
};
