// The podium ceremony after a race: three driver figures in their teams' colours with
// hats and trophies on the podium stand, placed at the track's podium spot. It plays one
// fixed-length animation that steps 0.125 a drawn frame from 0 to 79.85 (it has
// finished at 79, after 632 drawn frames) and tells the podium screen its fade level.
// The figures are posed from the ceremony's own frame, not from the animation clock.
// A renderable and scene object of render layer 2 ("Podium").
//
// Made by sko_Manager::CreatePodium, deleted by sko_Manager::DestroyAll. The client
// watches it through its podium camera, from the eye of the track information to the
// target this ceremony gives.
#pragma once

#include "render/scene/scn_Renderable.h"
#include "render/scene/scn_SceneObject.h"
#include "world/skinned/sko_Model.h"

class gfx_Texture;

class sko_Podium : public scn_Renderable, public scn_SceneObject {
 public:
  static constexpr float kLastFrame = 79.85f;
  static constexpr float kFinished = 79.0f;
  static constexpr double kStep = 0.125;

  // paused (borrowed, may be null) is the client's pause word: the ceremony stands
  // still while it is set. Placed at (0, 20, 0), heading 0.
  explicit sko_Podium(const int* paused = nullptr);
  ~sko_Podium() override;

  // Places the podium on its path curve, from its first point p0 to its last p1:
  // position p0, heading atan2(-d.x, d.z) + pi of d = p1 - p0 normalised; the camera's
  // target is p0 + (0, 1, 0). The eye comes from the track information.
  void Place(const float* p0, const float* p1);
  // The team slots of the three figures (first, second, third): their team textures
  // go into the video-memory slots of the figures' own.
  void SetFinishers(const int* teams);

  // 1 once the frame is at least 79.
  int IsFinished() const { return m_Frame >= kFinished ? 1 : 0; }
  // trunc((79 - frame) x 8 - 4), at least 0: 628 at frame 0, 0 from 78.5 on.
  int GetFade() const;
  // The figures posed at the previous frame (skins), then at the current one.
  void Update() override;
  // The figures, hats, stand and trophies drawn; then the frame steps unless paused.
  void Draw() override;

  float Frame() const { return m_Frame; }
  void SetFrame(float frame) { m_Frame = frame; }
  const float* Position() const { return m_Position; }
  float Heading() const { return m_Heading; }
  const float* CameraEye() const { return m_Eye; }
  const float* CameraTarget() const { return m_Target; }
  const int* Finishers() const { return m_Finishers; }
  sko_Model* Figure(int i) const { return m_pFigures[i]; }
  sko_Model* Stand() const { return m_pStand; }
  gfx_Texture* FigureTexture(int figure, int part) const { return m_pFigureTextures[figure][part]; }

 private:
  void PlaceModels();
  void ReleaseFigureTextures();

  const int* m_pPaused;
  sko_Model* m_pFigures[3] = {};
  sko_Model* m_pHats[3] = {};
  sko_Model* m_pStand = nullptr;
  sko_Model* m_pTrophies[3] = {};
  float m_Frame = 0.0f;
  float m_PreviousFrame = 0.0f;
  int m_Enabled = 1;
  gfx_Texture* m_pFigureTextures[3][3] = {};
  gfx_Texture* m_pEnvironment = nullptr;
  float m_Position[3] = {0.0f, 20.0f, 0.0f};
  float m_Heading = 0.0f;
  float m_Eye[3] = {};
  float m_Target[3] = {0.0f, 21.0f, 0.0f};
  int m_Finishers[3] = {1, 2, 6};
};
