// Fades the whole picture to black and back, and the sound with it: a renderable of
// render layer OverLayFader (28), drawn last so that its black covers every overlay.
// Alpha moves 0.05 toward the target each drawn frame (20 frames a full fade); each
// move sends the sound module the output level, trunc((1 - alpha) x 100) percent. While
// any black is on screen the fader holds an input sink, so buttons do nothing during a
// fade. A new fader starts black and clears itself.
#pragma once

#include "render/scene/scn_Renderable.h"

class hud_InputSink;

class hud_Fader : public scn_Renderable {
 public:
  hud_Fader();
  ~hud_Fader() override;
  // Target clear (0) or black (1); each makes an input sink when there is none.
  void FadeIn();
  void FadeOut();
  // One frame of the fade (the draw slot).
  void Update();
  void Draw() override { Update(); }

  float m_Target = 0.0f;
  hud_InputSink* m_pInputSink = nullptr;
  float m_Alpha = 1.0f;
};
