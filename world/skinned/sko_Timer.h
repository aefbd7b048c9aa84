// The one animation clock of the skinned trackside figures: a renderable of render
// layer 23 ("SkoTimer") whose Draw advances the model library's global animation clock
// by 16 ms once per drawn frame unless it is paused, so pausing it freezes every
// trackside animation at once. The trackside manager makes sure it exists for a session
// and for the podium, and deletes it with the figures. One instance at a time.
#pragma once

#include "render/scene/scn_Renderable.h"

class sko_Timer : public scn_Renderable {
 public:
  // Becomes the instance; not paused.
  sko_Timer();
  // No instance any more.
  ~sko_Timer() override;
  // 1 pauses, 0 resumes.
  void SetPaused(int paused) { m_Paused = paused; }
  int Paused() const { return m_Paused; }
  void Draw() override;

  // The instance, null when there is none.
  static sko_Timer* Get();
  // host: an instance of an earlier machine is not this one's.
  static void ForgetMachine();

 private:
  int m_Paused = 0;
  // The frame (the render device's frame count) the clock last advanced in; the first
  // draw of a frame advances it, later draws of the same frame do not.
  bool m_Advanced = false;
  unsigned m_LastFrame = 0;
};

// Puts the render state back to the defaults before a skinned figure draws.
void sko_SetRenderState();
