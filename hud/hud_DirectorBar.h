// The overlay of an instant replay (render layer OverlayBack, 25): half-transparent black
// letterbox bands at the top and bottom, framed strips in the corners with the control
// labels, a gauge of how far the replay has run through the recording, and a line that
// names what the current camera shows. It fades the picture in at the start of the
// replay and out shortly before its end, through the client's fader. The display mode's
// replay mode makes it and any other mode deletes it.
//
// The HUD sits under the game client and the server, so the strip reads the replay's
// requester, the fader, the recording's progress and the player camera's view through a
// hud_ReplaySource the client registers (without one it draws the bands and labels, an
// empty gauge and no fades).
#pragma once

#include "render/scene/scn_Renderable.h"

class TextObject;
class gfx_Texture;
class hud_Fader;

class hud_ReplaySource {
 public:
  virtual ~hud_ReplaySource() = default;
  // The player whose request started the replay (0 or 1).
  virtual int Requester() const = 0;
  // The session description's number of local players.
  virtual int LocalPlayers() const = 0;
  virtual hud_Fader* Fader() const = 0;
  // The recording's length in frames (both buffers) and the play position within it
  // (the other buffer's length counted first when the buffer played is also the one
  // recorded into).
  virtual void Progress(int* position, int* total) const = 0;
  // The player camera's view-mode text id and the "initname" of the driver of the car
  // it follows (empty when none).
  virtual int ViewModeTextId() const = 0;
  virtual const char* FollowedDriver() const = 0;
};

class hud_DirectorBar : public scn_Renderable {
 public:
  hud_DirectorBar();
  ~hud_DirectorBar() override;
  hud_DirectorBar(const hud_DirectorBar&) = delete;
  hud_DirectorBar& operator=(const hud_DirectorBar&) = delete;
  void Draw() override;

  // The source every strip reads (null: none). The client registers itself and clears
  // it when it goes.
  static void SetSource(hud_ReplaySource* source);
  static hud_ReplaySource* Source();
  // host: a source of an earlier machine is not this one's.
  static void ForgetMachine();

  // The gauge's width: trunc(102 x position / total); 0 for an empty recording.
  static int GaugeWidth(int position, int total);
  // What the strip asks of the fader with p local players: 1 fade in (position below
  // 2p), 2 fade out (within 25p frames of the end), 0 nothing.
  static int FadeRequest(int position, int total, int players);
  // The requester plays with a type-17 wheel set as its controller.
  static bool WheelFlag(int requester);
  // The camera line's texts for the current camera: the first text id (198 for the
  // player camera, else 0), the value (a text id or -1 for a name given in name), and
  // whether a line is drawn at all (not under a menu, camera "dialog").
  struct CameraLine {
    bool drawn;
    bool player;
    int valueId;       // text id of the value, -1: the value is name
    const char* name;  // the camera's own name (a trackside camera)
  };
  static CameraLine CameraLineFor(const char* cameraName);

  int Gauge() const { return m_Gauge; }

 private:
  void BuildPackets(bool wheelFlag);
  void Label(int id, float x, float y, int alignment, unsigned colour);

  int m_Left = 24;
  int m_Right = 488;
  [[maybe_unused]] int m_Bottom = 440;
  TextObject* m_pLabelText;
  gfx_Texture* m_pStripBitmap;
  void* m_pPackets[6] = {};
  int m_Gauge = 0;
};
