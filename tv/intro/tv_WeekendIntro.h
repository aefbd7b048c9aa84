// The television opening of a presented race: a full-screen FLC animation, then a title
// card with the race and circuit names, a track guide (the circuit's pictures, its lap
// length and the key of the timing points), the starting grid page by page while the
// race director camera shows the first car of each page, and a closing pause. The
// client makes one per race on track load; the server's warm-up-lap start sets it
// animating and the end of the introduction deletes it.
#pragma once

#include "render/scene/scn_Renderable.h"
#include "render/scene/scn_SceneObject.h"

class FlicPlayer;
class TextObject;
class gfx_Texture;
class hud_ViewedCar;
class info_Track;
class race_GrandPrix;
class tv_DirectorClient;

// 1 while an overlay animation plays in full (the director camera then draws only the
// overlay layers).
extern int g_FlcOverlayActive;

// The opening animation "orvel\anim256.flc", played over everything on layer 27: it
// stops the car sounds while it plays in full and brings them back as it fades.
class tv_FlcOverlay : public scn_SceneObject, public scn_Renderable {
 public:
  tv_FlcOverlay();
  ~tv_FlcOverlay() override;
  void Update() override;
  void Draw() override;
  int IsFinished() const;
  int IsFading() const;

 private:
  FlicPlayer* m_pPlayer;
  int m_SoundsBack = 0;
};

class tv_WeekendIntro : public scn_Renderable {
 public:
  static constexpr int kGuideSlots = 9;

  explicit tv_WeekendIntro(tv_DirectorClient* client);
  ~tv_WeekendIntro() override;
  tv_WeekendIntro(const tv_WeekendIntro&) = delete;
  tv_WeekendIntro& operator=(const tv_WeekendIntro&) = delete;

  void SetAnimating(int animating);
  int IsAnimating() const { return m_Animating; }
  void Draw() override;
  // The client drops a car: the introduction stops following it.
  void ForgetCar(const hud_ViewedCar* car);

  // The title card's time for a track's introduction number in the current region and
  // language (8 s for a number outside the table).
  static float TitleCardTime(int introNo);
  // "skins\textures\tracks\" + picture + ".tga" into out.
  static void TrackPicturePath(const char* picture, char* out, int size);

  // The phase of the sequence t seconds after its start and its alpha: phase 0-3, -1 for
  // a gap in which nothing is drawn, 4 once the sequence is done; inPhase is the time
  // within the phase (negative while it fades in).
  struct Moment {
    int phase = 0;
    float alpha = 1.0f;
    float inPhase = 0.0f;
  };
  Moment At(float t) const;
  // The grid page shown p seconds into the grid phase: its first slot, the first slot of
  // the page sliding in (none: -100) and the slide's fraction f (1 at its start).
  struct GridPage {
    int slot = -2;
    int nextSlot = -100;
    float slide = 0.0f;
  };
  static GridPage PageAt(float p, float phaseTime);

  // State for the tests and the debug views.
  float PhaseTime(int phase) const { return m_Durations[phase]; }
  int Done() const { return m_Done; }
  int GridStarted() const { return m_GridStarted; }
  hud_ViewedCar* FollowedCar() const { return m_pFollowed; }
  gfx_Texture* Picture(int slot) const { return m_pPictures[slot]; }
  tv_FlcOverlay* Overlay() const { return m_pOverlay; }
  float Start() const { return m_Start; }

 private:
  void DrawTitle(float a);
  void DrawGuide(float a);
  void DrawGrid(float p, float a);
  void DrawGridSlot(int slot, float x, float y, float a, float xOffset);
  void DrawPage(int first, float a, float xOffset, float y1, float y2);
  const info_Track* Track() const;
  void LoadPictures();

  tv_DirectorClient* m_pClient;
  TextObject* m_pClassic = nullptr;
  TextObject* m_pTitle = nullptr;
  TextObject* m_pGridNames = nullptr;
  TextObject* m_pGridNums = nullptr;
  float m_Start = 0.0f;
  int m_FrameCount = 0;
  float m_Remaining = 0.0f;
  float m_Alpha = 0.0f;
  float m_OriginX = 80.0f;
  float m_OriginY = 68.0f;
  int m_PicturesLoaded = 0;
  gfx_Texture* m_pLogo = nullptr;
  gfx_Texture* m_pStartLine1 = nullptr;
  gfx_Texture* m_pStartLine2 = nullptr;
  gfx_Texture* m_pNumberPlate = nullptr;
  tv_FlcOverlay* m_pOverlay = nullptr;
  void* m_pClampOn = nullptr;
  void* m_pClampOff = nullptr;
  gfx_Texture* m_pPictures[kGuideSlots] = {};
  int m_Animating = 0;
  int m_GridCounter = 0;
  int m_Done = 0;
  int m_GridStarted = 0;
  hud_ViewedCar* m_pFollowed = nullptr;
  float m_Durations[4] = {8.0f, 8.0f, 87.0f, 3.0f};
};
