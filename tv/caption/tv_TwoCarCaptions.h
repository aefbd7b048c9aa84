// Captions that set two cars side by side, 10 s each, each with a caption panel: the gap
// between two cars running nose to tail, their best and last laps, their last three lap
// times, and their last pit stops. Car A is the car ahead (the smaller race position;
// with equal positions, the second car given), car B the other. They read the cars
// through the director's client.
#pragma once

#include "tv/caption/tv_Caption.h"
#include "tv/caption/tv_CaptionPanel.h"
#include "tv/director/tv_DirectorClient.h"

class TextObject;

class tv_TwoCarCaption : public tv_Caption {
 public:
  static constexpr float kShowTime = 10.0f;
  // numbers: the class shows the positions (a grid numbers object). The panel is made,
  // not started.
  tv_TwoCarCaption(tv_DirectorClient* client, hud_ViewedCar* car1, hud_ViewedCar* car2, int panelY, bool numbers);
  ~tv_TwoCarCaption() override;
  bool Shows(const hud_ViewedCar* car) const override { return car == m_pCarA || car == m_pCarB; }

  hud_ViewedCar* CarA() const { return m_pCarA; }
  hud_ViewedCar* CarB() const { return m_pCarB; }
  // Race positions + 1 at construction.
  int PositionA() const { return m_PositionA; }
  int PositionB() const { return m_PositionB; }
  float Alpha() const { return m_Alpha; }
  const tv_CaptionPanel& Panel() const { return m_Panel; }

 protected:
  tv_CarFacts Facts(const hud_ViewedCar* car) const;
  // The fade of this frame (sets the alpha and, past the show time, done).
  float Step();
  // Gold boxes at (30, y) and (447, y), 35 x 45, with the two positions on them.
  void DrawPositions(float boxY, float numberY, float a);

  tv_DirectorClient* m_pClient;
  hud_ViewedCar* m_pCarA;
  hud_ViewedCar* m_pCarB;
  float m_Made;
  float m_Alpha = 1.0f;
  int m_PositionA;
  int m_PositionB;
  TextObject* m_pNumbers = nullptr;
  TextObject* m_pText;
  tv_CaptionPanel m_Panel;
};

// The gap between A and B as they last crossed the line, and A's gap to the car behind
// one lap earlier. Valid only when both gaps are not 0 and B runs directly behind A;
// otherwise done at once, with no panel.
class tv_GapCaption : public tv_TwoCarCaption {
 public:
  tv_GapCaption(tv_DirectorClient* client, hud_ViewedCar* car1, hud_ViewedCar* car2);
  void Draw() override;
  int Gap() const { return m_Gap; }
  int PreviousGap() const { return m_PreviousGap; }
  int Valid() const { return m_Valid; }

 private:
  int m_Gap;
  int m_PreviousGap;
  int m_Valid;
};

// Best and last laps of A and B, kept at construction.
class tv_LapCompareCaption : public tv_TwoCarCaption {
 public:
  tv_LapCompareCaption(tv_DirectorClient* client, hud_ViewedCar* car1, hud_ViewedCar* car2);
  void Draw() override;

 private:
  int m_BestA, m_LastA, m_BestB, m_LastB;
};

// The last three lap times of A and B (kept), labelled with the laps they were (the
// labels appear by A's live lap number, numbered from the lap kept).
class tv_LapHistoryCaption : public tv_TwoCarCaption {
 public:
  tv_LapHistoryCaption(tv_DirectorClient* client, hud_ViewedCar* car1, hud_ViewedCar* car2);
  void Draw() override;
  int LabelLap() const { return m_Lap; }
  // The label of row r (0-2) at A's current lap n, into out ("" when the row has none).
  void Label(int row, int n, char* out, int size);

 private:
  int m_Lap;  // A's current lap - 1 at construction
  int m_TimesA[3];
  int m_TimesB[3];
  char m_Format[64] = {};
};

// The last pit-stop times of A and B, read each frame.
class tv_PitCompareCaption : public tv_TwoCarCaption {
 public:
  tv_PitCompareCaption(tv_DirectorClient* client, hud_ViewedCar* car1, hud_ViewedCar* car2);
  void Draw() override;
};
