// Three small overlays the game client puts over the race when a session ends for the
// player or the server announces something:
//
// - hud_SessionEndMessage (render layer OverlayBack, 25): a one-line strip in the lower
//   half that says why the player's session is over (a retirement reason); 7 s after it
//   appears it moves the session on (a race ends, the other sessions ask the server for
//   their session-end check).
// - hud_Banner (25): the same kind of strip a little higher with the chequered-flag text
//   (string 873), shown from the chequered flag until the classification is made.
// - hud_ServerMessage (OverlayFore, 27): a half-transparent black band across the top
//   with two names and two times, from the server's message 58.
//
// The HUD sits under the game, so the session-end message reads the client, the car and
// the server through a hud_SessionEndSource the game hands it.
#pragma once

#include <cstdint>

#include "core/text/str_WString.h"
#include "render/scene/scn_Renderable.h"

class TextObject;

// What the session-end message reads of the race and what it asks of it.
class hud_SessionEndSource {
 public:
  virtual ~hud_SessionEndSource() = default;
  // The client holds a classification screen.
  virtual bool ClassificationShown() const = 0;
  // The car's out-of-session flag (1 once the car's session is over) and its clearing.
  virtual int OutOfSession() const = 0;
  virtual void ClearOutOfSession() = 0;
  // The session description's kind (0 without one) and number of local players.
  virtual int SessionKind() const = 0;
  virtual int LocalPlayers() const = 0;
  // The retirement reason of the car's driver record and the car's condition word.
  virtual int RetirementReason() const = 0;
  virtual int ConditionWord() const = 0;
  // The server clock, seconds.
  virtual float Clock() const = 0;
  // Moves the session on: in a race the application's session end and the server's
  // EndSession, otherwise the server's session-end check.
  virtual void MoveSessionOn(bool race) = 0;
};

// Shared by the two strips: the strip under a 16-bit text, centred on x 256.
class hud_MessageStrip {
 public:
  // a = trunc(w / 2 + 4) for a text w units wide: the strip runs from 248 - a to 264 + a.
  static int HalfWidth(float textWidth) { return static_cast<int>(textWidth * 0.5f + 4.0f); }
  // Draws the strip at stripY and the text centred in black at (256, textY).
  static void Draw(TextObject* text, const wchar16* message, int stripY, int textY);
};

class hud_SessionEndMessage : public scn_Renderable {
 public:
  static constexpr float kDelay = 7.0f;

  // source is borrowed and must outlive the message (the client deletes the message
  // before the car goes).
  explicit hud_SessionEndMessage(hud_SessionEndSource* source);
  ~hud_SessionEndMessage() override;
  void Draw() override;

  // The strip's text id for a retirement reason and condition word: 871 (1, 2), 870
  // (3-5), 867 (6), 872 (7), 868 (13-16); else 869 when any of bits 0-3 of the
  // condition word is 0; else 0 (none).
  static int TextIdFor(int reason, int condition);
  // The strip's text in session kind kind (into out, 128 characters): in a race (7)
  // string(id) " - " string(866), string 0 standing first when there is no id; in the
  // others string(id), or nothing without an id.
  static void Compose(wchar16* out, int kind, int id);

  void DrawMessage(const wchar16* text);

  hud_SessionEndSource* m_pSource;
  TextObject* m_pText;
  float m_StartedAt = 0.0f;
  int m_Timing = 0;
  wchar16 m_Shown[128] = {};  // the last text drawn (empty when nothing was)
};

class hud_Banner : public scn_Renderable {
 public:
  hud_Banner();
  ~hud_Banner() override;
  void Draw() override;
  void DrawBanner(const wchar16* text);

  TextObject* m_pText;
};

// The record of message 58: kind, then for kind 0 two {time ms, 16-bit name} pairs.
struct hud_ServerMessageRecord {
  static constexpr int kNameSize = 20;  // 19 characters and the terminator
  std::int32_t kind = 0;
  std::int32_t time1 = 0;
  wchar16 name1[kNameSize] = {};
  std::int32_t time2 = 0;
  wchar16 name2[kNameSize] = {};

  // Reads the record's fields from bytes (size bytes, little-endian words; a name ends
  // at its 0 and is padded to 4 bytes). A name longer than 19 characters is cut, the
  // rest of it skipped; a record that ends early leaves the missing fields 0. False
  // when the record is too short for the fields its kind has.
  bool Read(const std::uint8_t* bytes, int size);
};

class hud_ServerMessage : public scn_Renderable {
 public:
  explicit hud_ServerMessage(const hud_ServerMessageRecord& record);
  ~hud_ServerMessage() override;
  void Draw() override;

  hud_ServerMessageRecord m_Record;
  float m_Fade = 0.0f;
  TextObject* m_pNameText;
  TextObject* m_pTimeText;
};
