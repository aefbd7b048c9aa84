/*
 * Draws the one-player speed read-out and rev-counter bars from outlines in "rpmBars.txt".
 * LoadRpmBars joins the file's lines into one buffer and ParseRpmBars checks all of it into a Bars
 * record. Only after that check is each bar built into its own detached packet list, coloured by
 * SegmentColour. Draw replays the backdrop with HUD bits B, reprints the unit label and the
 * three-digit speed, then calls the first LitBars lists. LoadRpmBars must run before Draw shows
 * any bars or backdrop; the destructor hands every list to Scene_FreeAfterFrame.
 */
#include "hud/hud_RevCounter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_LineReader.h"
#include "core/files/io_Stream.h"
#include "core/maths/math_Float.h"
#include "core/system/Options.h"
#include "hud/hud_Resources.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/text/TextObject.h"

namespace {

// 127 in each of the four bytes, the GS full intensity, so the backdrop texture is drawn untinted.
constexpr u32 kNeutral = 0x7F7F7F7Fu;

// The text's lines (as the line reader splits them: line feeds, carriage returns and
// bytes of 128 or more end a line; empty lines are skipped).
class Lines {
 public:
  Lines(const char* text, int size) : m_pText(text), m_Size(size) {}
  // The next line as a number; false at the end or for a line that is not one.
  bool Next(double* value) {
    char line[64];
    int n = 0;
    // Line ends met before any byte are skipped, so empty lines never yield a value; bytes past
    // the 63rd are read and dropped, which keeps line[n] in bounds for the terminator.
    while (m_Pos < m_Size) {
      const unsigned char c = static_cast<unsigned char>(m_pText[m_Pos++]);
      if (c >= 0x80 || c == '\n' || c == '\r') {
        if (n > 0) break;
        continue;
      }
      if (n < static_cast<int>(sizeof line) - 1) line[n++] = static_cast<char>(c);
    }
    if (n == 0) return false;
    line[n] = '\0';
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(line, &end);
    // Only the start of the line must parse: "12abc" yields 12. "inf" gets through here and is
    // refused by the callers' range checks; NaN fails the v == v test.
    if (end == line || errno == ERANGE || !(v == v)) return false;
    *value = v;
    return true;
  }

 private:
  const char* m_pText;
  int m_Size;
  int m_Pos = 0;
};

// Builds one textured sprite with the same state writes as the HUD sprite lists, detached into a
// heap block that the destructor passes to Scene_FreeAfterFrame.
void* BuildSpriteList(int x0, int y0, int x1, int y1, int u0, int v0, int u1, int v1) {
  gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
  b->Begin(0, 0);
  b->BeginTag();
  b->BeginGsRegs(0);
  b->SetZTest(1);
  b->SetAlpha(0, 1, 0, 1, 0);
  b->SetSpritePrim(1, 1);
  b->AddSprite(x0, y0, x1, y1, kNeutral, u0, v0, u1, v1);
  b->SetZTest(3);
  b->EndGsRegs();
  b->EndTag();
  b->End();
  return b->Detach();
}

}  // namespace

int hud_RevCounter::ParseRpmBars(const char* text, int size, Bars* bars, char* why, int whySize) {
  const auto w = static_cast<std::size_t>(whySize);
  Lines lines(text, size);
  double v = 0.0;
  // mend: the bar count went into the 30 segment slots unchecked and a file that ended
  // early went on with zeros; both are refused whole.
  if (!lines.Next(&v)) {
    std::snprintf(why, w, "no bar count");
    return 0;
  }
  // The range tests come first, so the int cast in the integral test only ever sees 0 to 30: 2.5
  // and 31 are refused. A count of 0 is accepted and yields a counter with no bars.
  if (v < 0.0 || v > kMaxSegments || v != static_cast<double>(static_cast<int>(v))) {
    std::snprintf(why, w, "bar count %g outside 0-%d", v, kMaxSegments);
    return 0;
  }
  bars->count = static_cast<int>(v);
  float* header[4] = {&bars->offsetX, &bars->offsetY, &bars->scaleX, &bars->scaleY};
  for (float* field : header) {
    // The ±1e6 bound keeps every stored float finite.
    if (!lines.Next(&v) || v < -1.0e6 || v > 1.0e6) {
      std::snprintf(why, w, "the offsets and scales are not all there");
      return 0;
    }
    *field = static_cast<float>(v);
  }
  for (int i = 0; i < bars->count; ++i) {
    Segment& s = bars->segments[i];
    // Same order as for the bar count: range first, then the integral test, so the cast stays
    // within 0 to kMaxPoints.
    if (!lines.Next(&v) || v < 0.0 || v > kMaxPoints || v != static_cast<double>(static_cast<int>(v))) {
      std::snprintf(why, w, "bar %d has no point count of 0-%d", i, kMaxPoints);
      return 0;
    }
    s.count = static_cast<int>(v);
    for (int p = 0; p < s.count; ++p) {
      double x = 0.0, y = 0.0;
      if (!lines.Next(&x) || !lines.Next(&y) || x < -1.0e6 || x > 1.0e6 || y < -1.0e6 || y > 1.0e6) {
        std::snprintf(why, w, "bar %d ends before its %d points", i, s.count);
        return 0;
      }
      s.x[p] = static_cast<float>(x);
      s.y[p] = static_cast<float>(y);
    }
  }
  // Lines after the last declared point are never read, so trailing text does not refuse the file.
  return 1;
}

hud_RevCounter::hud_RevCounter() {
  hud_Resources* r = hud_Resources::Get();
  m_pUnitText = new TextObject(r->MicrobusFont(), 0xFFFFFFFF, 1000, 0.0f, 0.0f);
  m_pUnitText->SetAlignment(1);
  m_pSpeedDigits = new TextObject(r->SevenSegmentLargeFont(), 0xFFFFFFFF, 100, 0.0f, 0.0f);
  m_pSpeedDigits->SetAlignment(1);
  m_pSpeedDigits->SetSpacing(-1.0f);
}

hud_RevCounter::~hud_RevCounter() {
  for (void*& list : m_SegmentLists) {
    Scene_FreeAfterFrame(list);
    list = nullptr;
  }
  Scene_FreeAfterFrame(m_pBackdropList);
  delete m_pUnitText;
  delete m_pSpeedDigits;
}

u32 hud_RevCounter::SegmentColour(int i, int n) {
  if (i == 0) return 0xFF00FF00u;
  // The green byte is the low byte of (2 − i/n) × 255 after truncation: bar 5 of 10 gives 382.5,
  // then 382, so green is 126. Red and alpha are 255 and blue is 0, while bar 0 is pure green.
  const float f = (1.0f - (static_cast<float>(i) / static_cast<float>(n) - 1.0f)) * 255.0f;
  const u32 green = static_cast<u32>(static_cast<int>(f)) & 0xFF;
  return 0xFF0000FFu | green << 8;
}

void hud_RevCounter::LoadRpmBars(int x, int y) {
  if (x != -1) {
    m_OriginX = x;
    m_OriginY = y;
  }
  io_Stream* stream = fs_FileSystem::Get().Open("rpmBars.txt");
  if (stream == nullptr) return;
  // The whole file through the line reader, then parsed and checked before anything
  // is built.
  io_LineReader reader(stream);
  char* text = nullptr;
  int size = 0, capacity = 0;
  while (reader.HasMore()) {
    const char* line = reader.ReadLine();
    const int n = static_cast<int>(std::strlen(line));
    // Each line is appended with a line feed so Lines can split the text again. The buffer doubles
    // past the needed size when the line, its feed and one spare byte would not fit: a first line
    // "12" makes it 8 bytes.
    if (size + n + 2 > capacity) {
      capacity = (size + n + 2) * 2;
      char* grown = new char[static_cast<std::size_t>(capacity)];
      if (size > 0) std::memcpy(grown, text, static_cast<std::size_t>(size));
      delete[] text;
      text = grown;
    }
    std::memcpy(text + size, line, static_cast<std::size_t>(n));
    size += n;
    text[size++] = '\n';
  }
  Bars* bars = new Bars;
  char why[128];
  // An empty file leaves text null, and the empty string then fails with "no bar count".
  const int ok = ParseRpmBars(text != nullptr ? text : "", size, bars, why, sizeof why);
  delete[] text;
  if (!ok) {
    std::printf("rpmBars.txt refused: %s\n", why);
  } else {
    // Worked case: origin x 20, offset 4, point x 10 and scale 2 place the vertex at 20 + 4 + 20 =
    // 44.
    const float ox = static_cast<float>(m_OriginX) + bars->offsetX;
    const float oy = static_cast<float>(m_OriginY) + bars->offsetY;
    gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
    for (int i = 0; i < bars->count; ++i) {
      const u32 colour = SegmentColour(i, bars->count);
      // Each bar gets its own closed packet, so Draw can call any leading run of them.
      b->Begin(0, 0);
      b->BeginTag();
      b->BeginGsRegs(0);
      b->SetZTest(1);
      b->SetAlpha(0, 1, 0, 1, 0);
      b->SetPrim(1, 0, 0, 1);
      const Segment& s = bars->segments[i];
      for (int p = 0; p < s.count; ++p) b->AddVertex2D(colour, ox + s.x[p] * bars->scaleX, oy + s.y[p] * bars->scaleY);
      b->EndPolygon();
      b->SetZTest(3);
      b->EndGsRegs();
      b->EndTag();
      b->End();
      m_SegmentLists[i] = b->Detach();
    }
    m_SegmentCount = bars->count;
  }
  delete bars;
  // The backdrop is built whether or not the text was accepted, but only when the file opened.
  m_pBackdropList = BuildSpriteList(m_OriginX, m_OriginY, m_OriginX + 128, m_OriginY + 78, 0, 0, 127, 77);
  m_pUnitText->SetColour(0xFFFFFFFF);
  m_pUnitText->SetAlignment(1);
  m_pSpeedDigits->SetColour(0xFFFFFFFF);
  m_pSpeedDigits->SetAlignment(1);
  m_pSpeedDigits->SetSpacing(-1.0f);
}

int hud_RevCounter::LitBars(int n, float rpm, float maximumRpm) {
  // At 10 rpm or below, or for NaN, nothing is lit, and a counter with no bars lights nothing.
  if (n <= 0 || !(rpm > 10.0f)) return 0;
  // mend: with a maximum of 8000 rpm or less the scale took the root of a negative
  // number or divided by zero and turned NaN into an int; such a counter lights every
  // bar above 8000 rpm and only the first at or below. The scale is worked out in
  // floating point and bounded before it becomes an integer.
  float v = rpm - 8000.0f;
  if (!(v > 0.0f)) v = 0.0f;
  if (v > 2.0e9f) v = 2.0e9f;
  const float range = maximumRpm - 8000.0f;
  if (!(range > 0.0f)) return v > 0.0f ? n : 1;
  // The scale is the square root of the rpm above 8000 (fraction dropped). With 10 bars and a
  // maximum of 12000, 10000 rpm gives √2000 × 10 / √4000 ≈ 7.07, so k is 7 and 8 bars light. Any
  // rpm above 10 and at most 8000 lights one bar; from the maximum up, k stops at n − 1 and all n
  // light.
  const float scaled = Float_Sqrt(static_cast<float>(static_cast<int>(v))) * static_cast<float>(n) / Float_Sqrt(range);
  int k = scaled >= static_cast<float>(n - 1) ? n - 1 : static_cast<int>(scaled);
  if (k < 0) return 0;
  return k + 1;
}

int hud_RevCounter::SpeedShown(float speed, int kilometres) {
  // Clamping to ±999 keeps %03d to three digits plus a sign, and NaN becomes −999: 27.8 m/s in
  // km/h is 100.08, shown as 100.
  float v = speed * (kilometres ? 3.6f : 2.2f);
  if (!(v > -999.0f)) v = -999.0f;
  if (v > 999.0f) v = 999.0f;
  return static_cast<int>(v);
}

void hud_RevCounter::Draw(float speed, float rpm, float maximumRpm) {
  if (m_pBackdropList != nullptr) {
    gfx_RenderQueue::SetTexture(hud_Resources::Get()->HudBitsB());
    gfx_RenderQueue::Call(m_pBackdropList);
  }
  // Both text objects are emptied and refilled every frame; the unit label is text 5 when
  // g_Options.speedUnit is nonzero, else text 6.
  m_pUnitText->Clear();
  m_pSpeedDigits->Clear();
  m_pUnitText->SetPen(static_cast<float>(m_OriginX + 21), static_cast<float>(m_OriginY + 64));
  m_pSpeedDigits->SetPen(static_cast<float>(m_OriginX + 78), static_cast<float>(m_OriginY + 26));
  const int kilometres = g_Options.speedUnit != 0;
  m_pUnitText->SetTextId(kilometres ? 5 : 6, 0);
  m_pSpeedDigits->Printf("%03d", SpeedShown(speed, kilometres));
  m_pUnitText->Draw(0.0f, 0.0f, nullptr);
  m_pSpeedDigits->Draw(0.0f, 0.0f, nullptr);
  const int lit = LitBars(m_SegmentCount, rpm, maximumRpm);
  for (int i = 0; i < lit; ++i) gfx_RenderQueue::Call(m_SegmentLists[i]);
}
