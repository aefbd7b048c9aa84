// Captions that page through the field: the running order, the running order with each
// car's pit stops, and the retired cars. A title page (5 s) with the leader's laps, then
// pages of up to six cars in two columns of three, each page fading in and out and its
// rows revealed one a second; the panel's strips run while the first page of cars is up.
// The caption is done when its last page ends. They read the field through the director.
#pragma once

#include "tv/caption/tv_Caption.h"
#include "tv/caption/tv_CaptionPanel.h"

class TextObject;
class tv_Director;

class tv_StandingsCaption : public tv_Caption {
 public:
  static constexpr int kMaxEntries = 22;
  static constexpr float kTitleTime = 5.0f;

  ~tv_StandingsCaption() override;
  void Draw() override;
  bool Shows(const hud_ViewedCar* car) const override;

  int Count() const { return m_Count; }
  int Pages() const { return m_Pages; }
  int Page() const { return m_Page; }
  int Laps() const { return m_Laps; }
  float Alpha() const { return m_Alpha; }
  float Reveal(int slot) const { return m_Reveal[slot]; }
  const tv_CaptionPanel& Panel() const { return m_Panel; }
  // The text of entry e drawn at the right of its row ("" none), as this frame shows it.
  virtual void RightText(int e, char* out, int size) { out[0] = '\0'; }
  // The car of entry e (null: none now).
  virtual hud_ViewedCar* EntryCar(int e) const;

 protected:
  // titleId: the title page's text; carPage: seconds a page of cars stays up.
  tv_StandingsCaption(tv_Director* director, int titleId, float carPage);
  // The running order's entries: the first count cars by race position, count being the
  // client's cars less the retired ones.
  void TakeRunningOrder();
  virtual void DrawEntry(int e, float x, float y, float a);

  tv_Director* m_pDirector;
  TextObject* m_pText;
  tv_CaptionPanel m_Panel;
  float m_Alpha = 1.0f;
  float m_Reveal[6] = {};
  int m_Count = 0;
  int m_Pages = 1;
  int m_Page = 0;
  int m_Laps = 0;
  char m_Format[64] = {};
  float m_PageDuration = kTitleTime;
  float m_PageStart;
  int m_RevealRow = 0;
  int m_TitleId;
  float m_CarPage;
  hud_ViewedCar* m_Entries[kMaxEntries] = {};

 private:
  void Paginate();
};

class tv_RunningOrderCaption : public tv_StandingsCaption {
 public:
  explicit tv_RunningOrderCaption(tv_Director* director);
};

class tv_PitStopsCaption : public tv_StandingsCaption {
 public:
  explicit tv_PitStopsCaption(tv_Director* director);
  void RightText(int e, char* out, int size) override;
  int Stops(int e) const { return e >= 0 && e < m_Count ? m_Stops[e] : 0; }

 private:
  int m_Stops[kMaxEntries] = {};
};

class tv_RetirementsCaption : public tv_StandingsCaption {
 public:
  explicit tv_RetirementsCaption(tv_Director* director);
  void RightText(int e, char* out, int size) override;
  hud_ViewedCar* EntryCar(int e) const override;
  bool Shows(const hud_ViewedCar* car) const override { return false; }

 protected:
  void DrawEntry(int e, float x, float y, float a) override;
};
