// The broadcast captions the TV director puts over the race (layer 27), and what they
// share: the fade in and out over a show time, the translucent band, the shadowed
// lettering in the caption colours and the car's number plate. A caption raises its done
// flag when its show time has run out; its owner then deletes it.
#pragma once

#include "platform/ee/eetypes.h"
#include "render/scene/scn_Renderable.h"

class TextObject;
class hud_ViewedCar;

class tv_Caption : public scn_Renderable {
 public:
  // The fade time of every caption (s).
  static constexpr float kFade = 0.3f;

  tv_Caption();
  ~tv_Caption() override;

  // True when the caption shows that car (the owner drops a caption whose car leaves).
  virtual bool Shows(const hud_ViewedCar* car) const { return false; }

  // The alpha of a caption t seconds after it was made with show time T; sets done once
  // t is past T.
  float Fade(float t, float showTime);

  // The caption colours at alpha a.
  static u32 Band(float a) { return static_cast<u32>(static_cast<int>(127.0f * a)) << 24; }
  static u32 Shadow(float a) { return static_cast<u32>(static_cast<int>(204.0f * a)) << 24; }
  static u32 White(float a) { return (static_cast<u32>(static_cast<int>(255.0f * a)) << 24) | 0xFFFFFFu; }
  static u32 Gold(float a) { return (static_cast<u32>(static_cast<int>(255.0f * a)) << 24) | 0xFFD600u; }
  static u32 Blue(float a) { return (static_cast<u32>(static_cast<int>(255.0f * a)) << 24) | 0x19DBE5u; }
  static u32 Black(float a) { return static_cast<u32>(static_cast<int>(255.0f * a)) << 24; }

  // The band over x 0-512 from y down, 200 high.
  static void DrawBand(float a, float y);
  // A line twice into text: the shadow at (x + 1, y + 1), then the colour at (x, y).
  // Returns the text object's x after the coloured copy.
  static float Shadowed(TextObject* text, const char* line, float x, float y, u32 colour, float a);
  // One line on a run of its own: Shadowed, then the text object is drawn and cleared
  // (so no run passes the object's room). Returns the x after the coloured copy.
  static float Line(TextObject* text, const char* line, float x, float y, u32 colour, float a);
  // The same for a string id and for a time printed by printer (one of the hud_Print*).
  static void IdLine(TextObject* text, int id, float x, float y, u32 colour, float a);
  static void TimeLine(TextObject* text, void (*printer)(TextObject*, int), int ms, float x, float y, u32 colour,
                       float a);
  // The number plate after a name ending at e: the plate sprite, then the number (its
  // only copy, in the shadow colour) centred at e + offset; the text is left-aligned
  // afterwards.
  static void NumberPlate(TextObject* text, float e, int number, int offset, float a);
  // Localised format texts: the 16-bit characters of textId as 8-bit characters (the low
  // byte of each) into out, at most size - 1 of them, terminated.
  static void CopyFormat(int textId, char* out, int size);
  // format printed with one integer into out (size bytes, always terminated): its first
  // %d or %i takes value, %% gives %, anything else is copied as it stands.
  static void PrintFormat(const char* format, int value, char* out, int size);
  // The state packets every caption brackets its drawing with.
  static void BeginOverlay();
  static void EndOverlay();

  int done = 0;
  int hidden = 0;
};
