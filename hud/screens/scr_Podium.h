// The caption of the podium ceremony after a race (render layer OverlayBack, 25): along
// the bottom of the picture a dark band with the three places (numbers on gold boxes,
// national flags, driver and team names), and a black veil over the whole screen that
// lifts while the ceremony runs and falls again at its end.
//
// The game makes it when the trackside ceremony starts (only when the local player's
// car finished in the first three) from a podium record of the three finishers; the
// trackside manager deletes it when it is torn down. One screen at a time: the class
// names the current one. The HUD sits under the trackside world, so the ceremony's fade
// level reaches the screen through a hook the ceremony sets.
#pragma once

#include <cstdint>

#include "render/scene/scn_Renderable.h"

class TextObject;
class gfx_Texture;

// One place: driver's "uppername", team's "uppername" and driver's "nat_tla" (which
// names the flag bitmap), each zero-ended in 50 bytes.
struct scr_PodiumPlace {
  char driver[50];
  char team[50];
  char country[50];
};

// The three places in finishing order.
struct scr_PodiumRecord {
  scr_PodiumPlace places[3];
};
static_assert(sizeof(scr_PodiumRecord) == 450);

class scr_Podium : public scn_Renderable {
 public:
  // The ceremony's fade level ((79 - animation step) x 8 - 4, at least 0): the veil
  // rises while it is below 30. Without a hook the veil lifts.
  using FadeHook = int (*)();
  static constexpr int kVeilThreshold = 30;

  // Copies the record (each field cut to 49 characters), loads the three flags
  // "skins\textures\podium\flags\<country>.tga", builds the state packet and shows.
  // A flag that cannot be loaded leaves its place without a flag (reported once).
  explicit scr_Podium(const scr_PodiumRecord& record);
  ~scr_Podium() override;
  scr_Podium(const scr_Podium&) = delete;
  scr_Podium& operator=(const scr_Podium&) = delete;

  // Once: shown, veil 1.0 (black) and the HUD hidden.
  void Show();
  void Draw() override;

  // The current screen (null when none); set by the game, cleared by the destructor.
  static scr_Podium* Current();
  static void SetCurrent(scr_Podium* screen);
  static void SetFadeHook(FadeHook hook);
  // host: a screen of an earlier machine is not this one's.
  static void ForgetMachine();

  // "skins\textures\podium\flags\<country>.tga" into out (size bytes).
  static void FlagName(char* out, int size, const char* country);

  const scr_PodiumRecord& Record() const { return m_Record; }
  gfx_Texture* Flag(int place) const { return m_pFlags[place]; }
  int Shown() const { return m_Shown; }
  float Veil() const { return m_Veil; }

 private:
  void DrawNumber(const char* digit, float x, float y, float scale);
  void DrawName(const char* name, float x, float y, std::uint32_t colour);

  gfx_Texture* m_pFlags[3] = {};
  void* m_pStatePacket;
  TextObject* m_pNumberText;
  TextObject* m_pNameText;
  scr_PodiumRecord m_Record;
  int m_Shown = 0;
  float m_Veil = 0.0f;
};
