/*
 * Draws three HUD overlays. The first is a centred strip of text saying why the player's session
 * ended; after kDelay seconds it moves the session on. The second is the same strip higher up with
 * a fixed banner string. The third is a translucent band with two names and two times read from a
 * server record. Both strips go through hud_MessageStrip::Draw, which sizes the strip from the
 * text's width. The session-end message reads and drives the race only through its
 * hud_SessionEndSource, keeping its timer in m_Timing and m_StartedAt across frames.
 */
#include "hud/screens/hud_SessionMessages.h"

#include "core/text/loc_StringTable.h"
#include "hud/display/hud_DisplayMode.h"
#include "hud/hud_Resources.h"
#include "hud/hud_TimeFormat.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/text/TextObject.h"

namespace {

constexpr int kRace = 7;
constexpr int kShownSize = 128;

// Appends src to dst (kShownSize characters with the terminator), cut to fit.
void Append(wchar16* dst, const wchar16* src) {
  int n = WStr_Length(dst);
  // A null src appends nothing, and copying stops at 127 characters so the terminator always fits
  // in the 128-character buffer.
  for (; src != nullptr && *src != 0 && n < kShownSize - 1; ++src) dst[n++] = *src;
  dst[n] = 0;
}

// Widens each byte through unsigned char so a byte of 0x80 or above becomes a character of 128 to
// 255 rather than a sign-extended value; src must not be null.
void AppendNarrow(wchar16* dst, const char* src) {
  int n = WStr_Length(dst);
  for (; *src != 0 && n < kShownSize - 1; ++src) dst[n++] = static_cast<unsigned char>(*src);
  dst[n] = 0;
}

}  // namespace

// ---- the strip ---------------------------------------------------------------------------

void hud_MessageStrip::Draw(TextObject* text, const wchar16* message, int stripY, int textY) {
  // For a text 100 units wide, a = trunc(50 + 4) = 54, so the left cap covers 194 to 202, the
  // middle 202 to 310 and the right cap 310 to 318.
  const int a = HalfWidth(text->GetWidth16(message));
  gfx_RenderQueue::SetTexture(hud_Resources::Get()->HudBitsB());
  gfx_Draw* draw = gfx_Draw::Get();
  draw->SpriteColour(248 - a, stripY, 8, 24, 0xFFFFFFFF, 0.0f, 102.0f, 8.0f, 125.0f);
  draw->SpriteColour(256 - a, stripY, 2 * a, 24, 0xFFFFFFFF, 9.0f, 102.0f, 12.0f, 125.0f);
  // The right cap is the left one mirrored: from 264 + a back to 256 + a.
  draw->SpriteColour(256 + a, stripY, 8, 24, 0xFFFFFFFF, 8.0f, 102.0f, 0.0f, 125.0f);
  // The text object is cleared before and after, so the strip text is laid and drawn within this
  // call and leaves nothing for the other strip sharing the pattern.
  text->Clear();
  text->SetAlignment(1);
  text->SetColour(0xFF000000);
  text->SetPen(256.0f, static_cast<float>(textY));
  text->SetText16(message);
  text->Draw(0.0f, 0.0f, nullptr);
  text->Clear();
}

// ---- session-end message -----------------------------------------------------------------

hud_SessionEndMessage::hud_SessionEndMessage(hud_SessionEndSource* source)
    : scn_Renderable(25),
      m_pSource(source),
      m_pText(new TextObject(hud_Resources::Get()->MicrobusFont(), 0xFFFFFFFF, 100, 0.0f, 0.0f)) {}

hud_SessionEndMessage::~hud_SessionEndMessage() { delete m_pText; }

int hud_SessionEndMessage::TextIdFor(int reason, int condition) {
  switch (reason) {
    case 1:
    case 2:
      return 871;
    case 3:
    case 4:
    case 5:
      return 870;
    case 6:
      return 867;
    case 7:
      return 872;
    case 13:
    case 14:
    case 15:
    case 16:
      return 868;
    default:
      break;
  }
  // Only reasons not listed above reach the condition word: for example, condition 0x7 gives 869,
  // while 0x1F (bits 0 to 3 all set) gives 0, meaning no text.
  return (condition & 0xF) != 0xF ? 869 : 0;
}

void hud_SessionEndMessage::Compose(wchar16* out, int kind, int id) {
  // The buffer starts empty, so with a kind other than kRace and id 0 the result stays empty and
  // Draw draws no strip.
  out[0] = 0;
  loc_StringTable* strings = loc_StringTable::Get();
  if (kind == kRace) {
    Append(out, strings->GetString(id));
    AppendNarrow(out, " - ");
    Append(out, strings->GetString(866));
  } else if (id != 0) {
    Append(out, strings->GetString(id));
  }
}

void hud_SessionEndMessage::DrawMessage(const wchar16* text) { hud_MessageStrip::Draw(m_pText, text, 349, 357); }

void hud_SessionEndMessage::Draw() {
  // Cleared every frame, so m_Shown holds text only on frames where the strip was actually drawn.
  m_Shown[0] = 0;
  hud_SessionEndSource* s = m_pSource;
  // Returning here leaves m_Timing untouched, so a timer already running resumes once the
  // classification is gone.
  if (s == nullptr || s->ClassificationShown()) return;
  // Any value but 1 restarts the timer, so the delay always counts from the first frame the car is
  // out of its session.
  if (s->OutOfSession() != 1) {
    m_Timing = 0;
    return;
  }
  const int kind = s->SessionKind();
  // Sessions of kinds outside 1 to 8, or with other than exactly one local player, show nothing
  // and do not run the timer.
  if (kind < 1 || kind > 8 || s->LocalPlayers() != 1) return;
  hud_DisplayMode::Get()->HideHud();
  const int id = TextIdFor(s->RetirementReason(), s->ConditionWord());
  Compose(m_Shown, kind, id);
  if (m_Shown[0] != 0) DrawMessage(m_Shown);
  const float clock = s->Clock();
  // The first qualifying frame stamps the server clock. After more than kDelay (7 s) of that
  // clock, the session is moved on once, the flag cleared and the timer reset, so a later
  // out-of-session state starts its own delay.
  if (m_Timing == 0) {
    m_Timing = 1;
    m_StartedAt = clock;
  } else if (clock - m_StartedAt > kDelay) {
    s->MoveSessionOn(kind == kRace);
    s->ClearOutOfSession();
    m_Timing = 0;
    m_StartedAt = clock;
  }
}

// ---- banner ------------------------------------------------------------------------------

hud_Banner::hud_Banner()
    : scn_Renderable(25), m_pText(new TextObject(hud_Resources::Get()->MicrobusFont(), 0xFFFFFFFF, 100, 0.0f, 0.0f)) {}

hud_Banner::~hud_Banner() { delete m_pText; }

void hud_Banner::DrawBanner(const wchar16* text) { hud_MessageStrip::Draw(m_pText, text, 275, 283); }

// The banner text is looked up again on every frame it is drawn.
void hud_Banner::Draw() { DrawBanner(loc_StringTable::Get()->GetString(873)); }

// ---- server message ----------------------------------------------------------------------

namespace {

// A bounded cursor over the record's bytes.
struct RecordCursor {
  const std::uint8_t* bytes;
  int size;
  int at = 0;

  // Reads a little-endian 32-bit word and advances 4 bytes, or returns false without moving when
  // fewer than 4 remain; bytes 0A 1B 00 00 give 0x1B0A = 6922.
  bool Int(std::int32_t* out) {
    if (size - at < 4) return false;
    *out = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
                                     static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
                                     static_cast<std::uint32_t>(bytes[at + 3]) << 24);
    at += 4;
    return true;
  }

  // A 16-bit text ending in 0, padded to 4 bytes; cut to capacity - 1 characters, the
  // rest skipped. False when the record ends before its terminator.
  bool Name(wchar16* out, int capacity) {
    int n = 0;
    bool ended = false;
    while (size - at >= 2) {
      const wchar16 c = static_cast<wchar16>(bytes[at] | bytes[at + 1] << 8);
      at += 2;
      if (c == 0) {
        ended = true;
        break;
      }
      if (n < capacity - 1) out[n++] = c;
    }
    out[n] = 0;
    // Alignment counts from the start of the record: "AB" and its 0 take 6 bytes from offset 0,
    // and the cursor moves on to 8; it is then clamped so it never passes size.
    at = (at + 3) & ~3;
    if (at > size) at = size;
    return ended;
  }
};

}  // namespace

bool hud_ServerMessageRecord::Read(const std::uint8_t* bytes, int size) {
  *this = hud_ServerMessageRecord();
  if (bytes == nullptr || size < 0) return false;
  RecordCursor c{bytes, size};
  if (!c.Int(&kind)) return false;
  // A kind other than 0 carries nothing the overlay shows: the rest is skipped.
  if (kind != 0) return true;
  // mend: the names were copied without a bound into their 20-character fields, so a
  // long name in a message overwrote what follows; they are cut at 19 characters.
  return c.Int(&time1) && c.Name(name1, kNameSize) && c.Int(&time2) && c.Name(name2, kNameSize);
}

// The record is copied, so the caller's record need not outlive the message.
hud_ServerMessage::hud_ServerMessage(const hud_ServerMessageRecord& record)
    : scn_Renderable(27),
      m_Record(record),
      m_pNameText(new TextObject(hud_Resources::Get()->GaugeFont(), 0xFFFFFFFF, 100, 0.0f, 0.0f)),
      m_pTimeText(new TextObject(hud_Resources::Get()->GaugeFont(), 0xFFFFFFFF, 100, 0.0f, 0.0f)) {
  m_pNameText->SetHeight(30.0f);
  m_pNameText->SetAlignment(1);
  m_pTimeText->SetHeight(25.0f);
  m_pTimeText->SetAlignment(1);
  // For a kind other than 0 both text objects stay empty, and Draw shows only the band.
  if (m_Record.kind != 0) return;
  // The names go at x 160 and 480 on y 30 and the times under them on y 80; the text is laid only
  // here, and Draw only redraws it.
  m_pNameText->SetPen(160.0f, 30.0f);
  m_pNameText->SetText16(m_Record.name1);
  m_pNameText->SetPen(480.0f, 30.0f);
  m_pNameText->SetText16(m_Record.name2);
  m_pTimeText->SetPen(160.0f, 80.0f);
  hud_PrintStopwatch(m_pTimeText, m_Record.time1);
  m_pTimeText->SetPen(480.0f, 80.0f);
  hud_PrintStopwatch(m_pTimeText, m_Record.time2);
}

hud_ServerMessage::~hud_ServerMessage() {
  delete m_pNameText;
  delete m_pTimeText;
}

void hud_ServerMessage::Draw() {
  // Band alpha is half the fade: at m_Fade 1.0 it is trunc(127.5) = 127, reached after about
  // twenty frames of 0.05 steps.
  const u32 alpha = static_cast<u32>(static_cast<int>(255.0f * m_Fade * 0.5f)) & 0xFF;
  gfx_Draw::Get()->FillRect(alpha << 24, 0.0f, 0.0f, 640.0f, 128.0f);
  m_pNameText->Draw(0.0f, 0.0f, nullptr);
  m_pTimeText->Draw(0.0f, 0.0f, nullptr);
  if (m_Fade < 1.0f) m_Fade += 0.05f;
}
