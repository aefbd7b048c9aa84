// The start lights: five groups of lamps that come on one after another as the race's
// start sequence runs (message 44's states 1 to 5) and go out together at the start
// (state 0); state 6 restarts them.
//
// trk_StartLights (render layer 22) owns the gantry and draws the light beams of the
// track's yellow and white floodlights ("yellite", "wylit" scene lights); on the track
// whose description asks for it, it places the start-light fountain. The gantry
// (trk_StartLightGantry, layer 26) draws two sets of lamps: set B, the track's own lamps
// (scene lights "startlightNN") as glowing sprites in the world, and set A, the lamps of
// a copy of the gantry model ("startlight\startlightorig.msh", lamps from
// "startlight\startlight.lts") that swings down in front of the player's camera while
// the followed car starts fifth or further back (and always for the split screen), and
// swings away once the lights are out.
//
// The lamp number is the two digits after "startlight": 6-15 group 0, 16-25 group 1,
// 26-35 group 2, 36-45 and 55 on group 3, 46-54 group 4; lower numbers are refused.
//
// The world sits under the race server, the cameras and the game, so what the gantry
// must know of them (the camera under a dialog, the player camera's view and its car's
// race position, the server's start mode, the track's fountain flag) comes through
// trk_RaceLink, which the game fills in.
#pragma once

#include <vector>

#include "core/maths/Matrix44.h"
#include "core/maths/Vector.h"
#include "platform/ee/eetypes.h"
#include "render/scene/scn_Renderable.h"
#include "render/scene/scn_SceneObject.h"

class cam_Camera;
class gfx_SimpleMesh;
class gfx_Texture;
class info_Track;
class part_Bubbles;

struct trk_RaceLink {
  // The description's "areyoumonaco" flag: the track with the fountain.
  int (*fountainTrack)(const info_Track* track) = nullptr;
  // The camera a "Dialog" camera shows beneath it; null without one.
  cam_Camera* (*cameraUnder)(cam_Camera* dialog) = nullptr;
  // For a camera named "player": its view position (player 0) and the race position of
  // the car it follows (0 the leader); 0 when it follows no car.
  int (*playerView)(cam_Camera* camera, int* viewPosition, int* racePosition) = nullptr;
  // The race server's start mode; -1 while there is no server.
  int (*startMode)() = nullptr;
};

// One group of lamps in a set.
struct trk_LampGroup {
  s32 count;
  u32* first[2];  // the group's first vertex pair in each packet copy (uncached)
  u32 brightness;  // 0-128
  s32 on;
};

class trk_StartLightGantry : public scn_Renderable, public scn_SceneObject {
 public:
  static constexpr int kGroups = 5;
  static constexpr float kFolded = -1.5707964f;

  // What SaveState keeps.
  struct State {
    Matrix44 placement;
    Matrix44 swing;
    trk_LampGroup groupsA[kGroups];
    trk_LampGroup groupsB[kGroups];
    void* lampState;
    s32 retracting, gone, sequence;
    float swingAngle;
    s32 noOverlay;
  };

  // Loads the model, its lamps from the light file and the track's lamps from the scene
  // lights. Without the light file or the model the gantry has no overlay lamps or no
  // overlay model (one message for each that is missing).
  trk_StartLightGantry();
  ~trk_StartLightGantry() override;

  // 0 all off; 1 group 0 on; 2-5 group step-1 on, if group step-2 is on (else all off);
  // 6 and above restart.
  void SetGroup(int step, int on);
  void Restart();
  void AllOff();
  void SaveState();
  void RestoreState();

  void Update() override;
  void Draw() override;

  // The overlay's place in front of the camera: 1 with the offset, 0 for no overlay.
  static int OverlayOffset(cam_Camera* camera, Vec4& offset);
  // The lamp number after "startlight" (two digits), or -1.
  static int LampNumber(const char* name);
  // The group of a lamp number, or -1 for a number below 6.
  static int LampGroup(int number);

  const State& GetState() const { return m_State; }
  const State& SavedState() const { return m_Saved; }
  int OverlayAlpha() const { return m_OverlayAlpha; }
  int HasOverlay() const { return !m_State.noOverlay; }
  int BufferIndex() const { return m_Buffer; }
  const gfx_SimpleMesh* Model() const { return m_pModel; }
  const void* SetAPacket(int copy) const { return m_pSetA[copy]; }
  const void* SetBPacket(int copy) const { return m_pSetB[copy]; }
  const void* OverlayPacket(int copy) const { return m_pOverlay[copy]; }
  void SetVisible(int visible) { m_Visible = visible; }

 private:
  // Builds a set's packet in two copies; the groups learn where their pairs lie.
  void BuildLamps(const std::vector<Vec4> (&lamps)[kGroups], trk_LampGroup* groups, void** copies);
  static void Fade(trk_LampGroup* groups, int copy);

  State m_State{};
  State m_Saved{};
  s32 m_Visible = 1;
  gfx_SimpleMesh* m_pModel = nullptr;
  gfx_Texture* m_pLampTexture = nullptr;
  void* m_pOverlay[2] = {};
  u8* m_pOverlayAlpha[2] = {};  // the ALPHA data in each copy (uncached)
  s32 m_Buffer = 0;
  s32 m_OverlayAlpha = 0;
  void* m_pSetB[2] = {};
  void* m_pSetA[2] = {};
};

// One floodlight's beam: its frame and the packet it draws (one of the two, shared).
struct trk_BeamFlare {
  Matrix44 matrix;
  const void* packet;
};

class trk_StartLights : public scn_Renderable {
 public:
  static trk_StartLights* Get();
  // Null while there is none.
  static trk_StartLights* Made();
  static void Destroy();
  // host: forgets the previous machine's lights (its memory went with that machine). On
  // the world's start-up list.
  static void ForgetMachine();
  static void SetRaceLink(const trk_RaceLink& link);
  static const trk_RaceLink& RaceLink();

  // The beams of the scene's floodlights, the fountain and the gantry, once the track
  // and its scene lights are loaded.
  void BuildFromScene(const info_Track* track);
  // Beams, gantry and fountain gone.
  void Clear();
  // The gantry's SetGroup.
  void SetLamps(int step, int on);
  // Every lamp off at once.
  void AllOff();
  // The gantry's state saved (every lamp off) and put back, around an instant replay.
  void SaveLamps();
  void RestoreLamps();

  void Draw() override;

  trk_StartLightGantry* Gantry() const { return m_pGantry; }
  const std::vector<trk_BeamFlare>& Beams() const { return m_Beams; }
  part_Bubbles* Fountain() const { return m_pFountain; }
  const void* WhiteBeams() const { return m_pWhiteBeams; }
  const void* YellowBeams() const { return m_pYellowBeams; }

 private:
  trk_StartLights();
  ~trk_StartLights() override;

  trk_StartLightGantry* m_pGantry = nullptr;
  gfx_Texture* m_pBeamTexture = nullptr;
  void* m_pWhiteBeams = nullptr;
  void* m_pYellowBeams = nullptr;
  void* m_pBeamState = nullptr;
  std::vector<trk_BeamFlare> m_Beams;
  part_Bubbles* m_pFountain = nullptr;
};
