// Captions about one car, 10 s each: the driver caption (race position on a gold box,
// driver and team names, number plate), the fastest-lap caption (names, the lap and the
// time of the best lap) and the final-lap caption (text 130 on a lower band). The first
// two run a caption panel at (152, 424). They read the car through the director.
#pragma once

#include "tv/caption/tv_Caption.h"
#include "tv/caption/tv_CaptionPanel.h"
#include "tv/director/tv_DirectorClient.h"

class TextObject;
class tv_Director;

// What the one-car captions share: the car, the director it reads through, the time it
// was made and its alpha.
class tv_CarCaption : public tv_Caption {
 public:
  static constexpr float kShowTime = 10.0f;
  tv_CarCaption(tv_Director* director, hud_ViewedCar* car);
  bool Shows(const hud_ViewedCar* car) const override { return car == m_pCar; }
  float Alpha() const { return m_Alpha; }

 protected:
  // The fade of this frame (sets the alpha and, past the show time, done).
  float Step();
  // Driver name at (30, 352) with its plate (number at e + plateOffset) and team name at
  // (30, 377), into text.
  void DrawNames(TextObject* text, int plateOffsetTeens);

  tv_Director* m_pDirector;
  hud_ViewedCar* m_pCar;
  float m_Made;
  float m_Alpha = 1.0f;
};

class tv_DriverCaption : public tv_CarCaption {
 public:
  tv_DriverCaption(tv_Director* director, hud_ViewedCar* car);
  ~tv_DriverCaption() override;
  void Draw() override;
  int Position() const { return m_Position; }

 private:
  int m_Position;  // race position + 1 at construction
  TextObject* m_pNumbers;
  TextObject* m_pText;
  tv_CaptionPanel m_Panel;
};

class tv_FastestLapCaption : public tv_CarCaption {
 public:
  tv_FastestLapCaption(tv_Director* director, hud_ViewedCar* car);
  ~tv_FastestLapCaption() override;
  void Draw() override;

 private:
  TextObject* m_pTitle;
  TextObject* m_pText;
  tv_CaptionPanel m_Panel;
};

class tv_FinalLapCaption : public tv_CarCaption {
 public:
  tv_FinalLapCaption(tv_Director* director, hud_ViewedCar* car);
  ~tv_FinalLapCaption() override;
  void Draw() override;

 private:
  TextObject* m_pText;
};

// The caption the client puts up for the car that takes the chequered flag: the
// classicbits2 picture over the band, six pieces of lettering from classicbits, and the
// driver's and team's names with the number plate, as they were when it was made. It is
// not the director's: the client keeps it until the session is torn down.
class tv_CarInfoCaption : public tv_Caption {
 public:
  static constexpr float kShowTime = 10.0f;
  tv_CarInfoCaption(tv_DirectorClient* client, hud_ViewedCar* car);
  ~tv_CarInfoCaption() override;
  void Draw() override;
  bool Shows(const hud_ViewedCar* car) const override { return car == m_pCar; }
  float Alpha() const { return m_Alpha; }

 private:
  hud_ViewedCar* m_pCar;
  float m_Made;
  float m_Alpha = 1.0f;
  char m_Driver[24] = {};
  char m_Team[24] = {};
  int m_CarNumber = 0;
  TextObject* m_pText;
  tv_CaptionPanel m_Panel;
};
