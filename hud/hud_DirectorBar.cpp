/*
 * Builds the replay overlay's sprite packets once, at construction, and replays them each frame;
 * between them Draw adds the progress gauge, two batches of labels and the camera line. A
 * file-level source pointer, set and cleared through the static functions, is shared by every bar.
 * The constructor reads it to decide whether the bottom right strip gets its second icon. Draw
 * reads it for progress, fader requests and the followed driver. Draw calls the packets in slot
 * order 0 to 5, with the gauge sprite after slot 2, and fills, draws and clears the one label text
 * object twice per frame.
 */
#include "hud/hud_DirectorBar.h"

#include <strings.h>

#include <cstring>

#include "core/input/inp_WheelManager.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "hud/hud_Fader.h"
#include "hud/hud_Resources.h"
#include "render/camera/cam_Camera.h"
#include "render/camera/cam_Manager.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/text/TextObject.h"

namespace {

// Null means no source; the constructor and Draw both test for it before any call through it.
hud_ReplaySource* s_pSource = nullptr;

// Prebuilt packets carry GS colours: 128 is full intensity and full alpha.
constexpr u32 kSpriteWhite = 0x80808080u;
constexpr u32 kLetterbox = 0x3F000000u;  // black, 0x7F alpha halved
constexpr unsigned kYellow = 0xFFCCCC00u;
constexpr unsigned kWhite = 0xFFFFFFFFu;

// Screen rectangle x0,y0 to x1,y1 and texture rectangle u0,v0 to u1,v1; untextured rectangles
// ignore the u and v values.
struct Piece {
  int x0, y0, x1, y1, u0, v0, u1, v1;
};

// Records one state block (z test, blending, sprite primitive) and then one sprite or rectangle
// per piece, all in one colour. It returns the detached packet, which the caller keeps and must
// release.
void* BuildPacket(int textured, const Piece* pieces, int count, u32 colour) {
  gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
  b->Begin(0, 0);
  b->BeginTag();
  b->BeginGsRegs(0);
  b->SetZTest(1);
  b->SetAlpha(0, 1, 0, 1, 0);
  b->SetSpritePrim(1, textured);
  for (int i = 0; i < count; ++i) {
    const Piece& p = pieces[i];
    if (textured) {
      b->AddSprite(p.x0, p.y0, p.x1, p.y1, colour, p.u0, p.v0, p.u1, p.v1);
    } else {
      b->AddRect(p.x0, p.y0, p.x1, p.y1, colour);
    }
  }
  b->EndGsRegs();
  b->EndTag();
  b->End();
  return b->Detach();
}

// A left strip at height y, left x L, inner width W: eight sprites.
void LeftStrip(Piece* out, int y, int L, int W) {
  // The first four pieces are 20 high from y; the last four reach one pixel further on each side
  // (y - 1 to y + 21). With L 24 and W 102 the x edges are 0, 16, 23, 126 and 133.
  const Piece pieces[8] = {
      {0, y, L - 8, y + 20, 23, 22, 24, 41},           {L - 8, y, L - 1, y + 20, 25, 22, 33, 41},
      {L - 1, y, L + W, y + 20, 34, 22, 36, 41},       {L + W, y, L + W + 7, y + 20, 37, 22, 43, 41},
      {0, y - 1, L - 7, y + 21, 39, 0, 42, 22},        {L - 7, y - 1, L, y + 21, 43, 0, 51, 22},
      {L, y - 1, L + W, y + 21, 52, 0, 54, 22},        {L + W, y - 1, L + W + 8, y + 21, 55, 0, 63, 22},
  };
  // Writes exactly eight pieces, so out needs room for at least eight.
  std::memcpy(out, pieces, sizeof pieces);
}

// A right strip at height y, right x R, inner width W (S = R - W): eight sprites.
void RightStrip(Piece* out, int y, int R, int W) {
  // With R 488 and W 78, S is 410, and the pieces cover x 402 or 403 up to the screen edge at 512.
  const int S = R - W;
  const Piece pieces[8] = {
      {S - 7, y, S, y + 20, 43, 22, 37, 42},       {S, y, R, y + 20, 36, 22, 34, 42},
      {R, y, R + 7, y + 20, 33, 22, 27, 42},       {R + 7, y, 512, y + 20, 26, 22, 23, 42},
      {S - 8, y - 2, S, y + 20, 64, 0, 56, 22},    {S, y - 2, R, y + 20, 55, 0, 52, 22},
      {R, y - 2, R + 7, y + 20, 51, 0, 44, 22},    {R + 7, y - 2, 512, y + 20, 43, 0, 39, 22},
  };
  std::memcpy(out, pieces, sizeof pieces);
}

}  // namespace

void hud_DirectorBar::SetSource(hud_ReplaySource* source) { s_pSource = source; }
hud_ReplaySource* hud_DirectorBar::Source() { return s_pSource; }
void hud_DirectorBar::ForgetMachine() { s_pSource = nullptr; }

int hud_DirectorBar::GaugeWidth(int position, int total) {
  // mend: the gauge divided by the recording's length, which is 0 before anything was
  // recorded.
  if (total <= 0 || position <= 0) return 0;
  // Truncates, so position 150 of total 300 gives 51, and the whole recording gives 102.
  return static_cast<int>(102.0f * static_cast<float>(position) / static_cast<float>(total));
}

// Fade-in is tested first, so it wins when both hold. With 2 players and total 1000: positions 0
// to 3 give 1, positions 950 and up give 2.
int hud_DirectorBar::FadeRequest(int position, int total, int players) {
  if (position < 2 * players) return 1;
  if (total - position <= 25 * players) return 2;
  return 0;
}

bool hud_DirectorBar::WheelFlag(int requester) {
  // Rejects any other requester before it indexes the per-player option.
  if (requester < 0 || requester > 1) return false;
  return g_Options.controller[requester] == 1 && inp_WheelManager::Get()->DeviceType(requester) == 17;
}

// A null name means no line. "player" must match exactly, in this case. "dialog" matches in any
// case and gives no line. Every other name is drawn, with value id 914 for one camera and -1 (show
// the name) otherwise.
hud_DirectorBar::CameraLine hud_DirectorBar::CameraLineFor(const char* cameraName) {
  CameraLine line{false, false, -1, cameraName};
  if (cameraName == nullptr) return line;
  if (std::strcmp(cameraName, "player") == 0) {
    line.drawn = true;
    line.player = true;
    return line;
  }
  if (strcasecmp(cameraName, "dialog") == 0) return line;
  line.drawn = true;
  if (strcasecmp(cameraName, "VANTRA_DIRECTOR") == 0) line.valueId = 914;
  return line;
}

hud_DirectorBar::hud_DirectorBar()
    : scn_Renderable(25),
      m_pLabelText(new TextObject(hud_Resources::Get()->MicrobusFont(), 0xFFFFFFFF, 100, 0.0f, 0.0f)),
      m_pStripBitmap(hud_Resources::Get()->ReplayHudBits()) {
  // The wheel flag is read only here, so packet 5 keeps its icon count even if the source or the
  // controller changes later.
  BuildPackets(s_pSource != nullptr && WheelFlag(s_pSource->Requester()));
}

hud_DirectorBar::~hud_DirectorBar() {
  // Each built packet goes to Scene_FreeAfterFrame, and its slot is nulled.
  for (void*& packet : m_pPackets) {
    if (packet != nullptr) Scene_FreeAfterFrame(packet);
    packet = nullptr;
  }
  delete m_pLabelText;
}

// Slot 0 holds the two untextured bands (rows 0-70 and 370-512). Slots 1 and 2 hold the top right
// frame, around x 386-488. Slot 3 is the top left strip, slot 4 the bottom left, and slot 5 the
// bottom right with its icons.
void hud_DirectorBar::BuildPackets(bool wheelFlag) {
  const Piece letterbox[2] = {{0, 0, 512, 70, 0, 0, 0, 0}, {0, 370, 512, 512, 0, 0, 0, 0}};
  m_pPackets[0] = BuildPacket(0, letterbox, 2, kLetterbox);
  const Piece lower[4] = {{379, 60, 386, 80, 43, 22, 37, 42},
                          {386, 60, 488, 80, 36, 22, 34, 42},
                          {488, 60, 495, 80, 33, 22, 27, 42},
                          {495, 60, 512, 80, 26, 22, 23, 42}};
  m_pPackets[1] = BuildPacket(1, lower, 4, kSpriteWhite);
  const Piece upper[5] = {{379, 60, 386, 80, 44, 22, 50, 42},
                          {378, 59, 386, 81, 64, 0, 56, 22},
                          {386, 59, 488, 81, 55, 0, 52, 22},
                          {488, 59, 495, 81, 51, 0, 44, 22},
                          {495, 59, 512, 81, 43, 0, 39, 22}};
  m_pPackets[2] = BuildPacket(1, upper, 5, kSpriteWhite);
  Piece strip[10];
  LeftStrip(strip, 60, m_Left, 102);
  m_pPackets[3] = BuildPacket(1, strip, 8, kSpriteWhite);
  LeftStrip(strip, 360, m_Left, 60);
  m_pPackets[4] = BuildPacket(1, strip, 8, kSpriteWhite);
  RightStrip(strip, 360, m_Right, 78);
  // Two extra sprites follow the right strip's eight. A count of 9 leaves out the second, the same
  // condition that makes Draw pick label 195 over 194.
  strip[8] = {456, 394, 474, 412, 0, 24, 20, 42};
  strip[9] = {472, 412, 488, 432, 10, 44, 26, 64};
  const bool secondIcon = !(wheelFlag && g_Region == 2);
  m_pPackets[5] = BuildPacket(1, strip, secondIcon ? 10 : 9, kSpriteWhite);
}

// Only adds text at the pen; it stays in m_pLabelText until that is drawn and cleared.
void hud_DirectorBar::Label(int id, float x, float y, int alignment, unsigned colour) {
  m_pLabelText->SetAlignment(alignment);
  m_pLabelText->SetColour(colour);
  m_pLabelText->SetPen(x, y);
  m_pLabelText->SetTextId(id, 0);
}

void hud_DirectorBar::Draw() {
  hud_ReplaySource* source = s_pSource;
  const bool wheel = source != nullptr && WheelFlag(source->Requester());
  gfx_RenderQueue::Call(m_pPackets[0]);
  m_pLabelText->SetScale(1.0f);
  m_pLabelText->SetColour(kYellow);
  gfx_RenderQueue::SetTexture(m_pStripBitmap);
  gfx_RenderQueue::Call(m_pPackets[1]);

  // Without a source, position and total stay 0, the gauge is empty and no fade is requested.
  int position = 0, total = 0;
  if (source != nullptr) source->Progress(&position, &total);
  m_Gauge = GaugeWidth(position, total);
  if (source != nullptr) {
    const int players = source->LocalPlayers();
    if (hud_Fader* fader = source->Fader()) {
      // Asked again every frame while in range; the fader only resets its target each time.
      const int request = FadeRequest(position, total, players);
      if (request == 1) fader->FadeIn();
      if (request == 2) fader->FadeOut();
    }
  }

  gfx_RenderQueue::SetTexture(m_pStripBitmap);
  gfx_RenderQueue::Call(m_pPackets[2]);
  // Starts at x 386, the left edge of the frame's 102-wide middle piece, and stretches a narrow
  // texture column to the gauge width.
  if (m_Gauge > 0) gfx_Draw::Get()->SpriteUV(51, 22, 53, 42, 386, 60, m_Gauge, 20, kSpriteWhite);
  gfx_RenderQueue::Call(m_pPackets[3]);
  gfx_RenderQueue::Call(m_pPackets[4]);
  gfx_RenderQueue::Call(m_pPackets[5]);

  Label(201, 26.0f, 64.0f, 0, kYellow);
  Label(200, 26.0f, 364.0f, 0, kYellow);
  Label(199, 488.0f, 364.0f, 2, kYellow);
  // The fixed corner labels are drawn and cleared before the camera line is built.
  m_pLabelText->Draw(0.0f, 0.0f, nullptr);
  m_pLabelText->Clear();

  const cam_Camera* camera = cam_Manager::Get()->GetCurrent();
  const CameraLine line = CameraLineFor(camera != nullptr ? camera->GetName() : nullptr);
  if (line.drawn && line.player) {
    Label(198, 37.0f, 398.0f, 0, kWhite);
    Label(197, 47.0f, 416.0f, 0, kWhite);
    if (source != nullptr) {
      Label(source->ViewModeTextId(), 115.0f, 416.0f, 0, kYellow);
      // The driver's name keeps the yellow set by the Label call just before it.
      m_pLabelText->SetPen(190.0f, 398.0f);
      m_pLabelText->SetText(source->FollowedDriver());
    }
  } else if (line.drawn) {
    Label(197, 47.0f, 416.0f, 0, kWhite);
    if (line.valueId >= 0) {
      Label(line.valueId, 115.0f, 416.0f, 0, kYellow);
    } else {
      // Set here because no Label call precedes this name.
      m_pLabelText->SetColour(kYellow);
      m_pLabelText->SetPen(115.0f, 416.0f);
      m_pLabelText->SetText(line.name);
    }
  }
  Label(wheel && g_Region == 2 ? 195 : 194, 468.0f, 416.0f, 2, kYellow);
  Label(196, 452.0f, 398.0f, 2, kYellow);
  m_pLabelText->Draw(0.0f, 0.0f, nullptr);
  m_pLabelText->Clear();
  gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(1));
}
