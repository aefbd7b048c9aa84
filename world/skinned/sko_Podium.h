// The podium ceremony after a race, as far as the podium screen and the game flow need
// it: one fixed-length animation that steps 0.125 a drawn frame from 0 to 79.85 (it has
// finished at 79, after 632 drawn frames), the fade level the podium screen follows, and
// the podium camera's eye and target. The figures (drivers, hats, trophies, stand) are
// not drawn: the ceremony is a renderable of render layer 2 ("Podium") that only steps.
//
// Made by sko_Manager::CreatePodium, deleted by sko_Manager::DestroyAll.
#pragma once

#include "render/scene/scn_Renderable.h"

class sko_Podium : public scn_Renderable {
 public:
  static constexpr float kLastFrame = 79.85f;
  static constexpr float kFinished = 79.0f;
  static constexpr double kStep = 0.125;

  // paused (borrowed, may be null) is the client's pause word: the ceremony stands
  // still while it is set. Placed at (0, 20, 0), heading 0.
  explicit sko_Podium(const int* paused = nullptr);
  ~sko_Podium() override = default;

  // Places the podium on its path curve, from its first point p0 to its last p1:
  // position p0, heading atan2(-d.x, d.z) + pi of d = p1 - p0 normalised; the camera's
  // target is p0 + (0, 1, 0). The eye comes from the track information.
  void Place(const float* p0, const float* p1);
  // The team slots of the three figures (seated, not drawn).
  void SetFinishers(const int* teams);

  // 1 once the frame is at least 79.
  int IsFinished() const { return m_Frame >= kFinished ? 1 : 0; }
  // trunc((79 - frame) x 8 - 4), at least 0: 628 at frame 0, 0 from 78.5 on.
  int GetFade() const;
  // One drawn frame: the animation steps unless paused.
  void Draw() override;

  float Frame() const { return m_Frame; }
  void SetFrame(float frame) { m_Frame = frame; }
  const float* Position() const { return m_Position; }
  float Heading() const { return m_Heading; }
  const float* CameraEye() const { return m_Eye; }
  const float* CameraTarget() const { return m_Target; }
  const int* Finishers() const { return m_Finishers; }

 private:
  const int* m_pPaused;
  float m_Frame = 0.0f;
  float m_PreviousFrame = 0.0f;
  int m_Enabled = 1;
  float m_Position[3] = {0.0f, 20.0f, 0.0f};
  float m_Heading = 0.0f;
  float m_Eye[3] = {};
  float m_Target[3] = {0.0f, 21.0f, 0.0f};
  int m_Finishers[3] = {1, 2, 6};
};
