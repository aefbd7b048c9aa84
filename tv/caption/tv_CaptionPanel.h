// The two-part strip under most captions: 2 s after it starts, the classic strip opens
// from its middle line, stays and closes (2.4 s), then the digital strip does the same;
// mode 0 draws only the left piece of each, mode 1 both, mode 2 both and repeats every
// 6.8 s. It is a caption of its own, drawn over the caption that holds it.
#pragma once

#include "tv/caption/tv_Caption.h"

class gfx_Texture;

class tv_CaptionPanel : public tv_Caption {
 public:
  static constexpr double kDelay = 2.0;
  static constexpr double kFlip = 0.3;
  static constexpr double kStrip = 2.4;

  tv_CaptionPanel(int x, int y, int mode);
  void Start();
  void Draw() override;

  // This frame's strip for t seconds after the start: 0 none, 1 classic, 2 digital, with
  // its height and top (what Draw draws).
  struct Strip {
    int kind = 0;
    int height = 0;
    int top = 0;
  };
  Strip StripAt(double t) const;
  int Running() const { return m_Running; }

 private:
  int m_X, m_Y;
  float m_Alpha = 1.0f;
  int m_Mode;
  int m_Running = 0;
  float m_Start = 0.0f;
  gfx_Texture* m_pClassic = nullptr;
  gfx_Texture* m_pDigital = nullptr;
};
