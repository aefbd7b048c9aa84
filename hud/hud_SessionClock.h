// The session clock: a small box in the top left corner (render layer OverlayBack, 25)
// showing the time since its owner's start time as "MM.SS:mmm", wrapping at one hour.
// The owner supplies the start in frame milliseconds (the vertical-blank counter's), or
// -1 while nothing has started (the clock then shows "00.00:000").
#pragma once

#include "render/scene/scn_Renderable.h"

class Font;
class TextObject;

class hud_SessionClock : public scn_Renderable {
 public:
  class Owner {
   public:
    virtual ~Owner() = default;
    virtual int SessionStartTime() const = 0;
  };

  hud_SessionClock(const Owner* owner, Font* font);
  ~hud_SessionClock() override;
  void Draw() override;

  // The text shown for an elapsed time (or for start -1), as Draw prints it.
  static void Format(char* out, int size, int startTime, int now);
  int BoxWidth() const { return m_BoxWidth; }
  int BoxHeight() const { return m_BoxHeight; }

 private:
  const Owner* m_pOwner;
  TextObject* m_pText;
  int m_BoxWidth;
  int m_BoxHeight;
};
