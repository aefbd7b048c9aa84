/*
 * Shows a developer view of the loaded landscape's textures and runs its own modal loop until
 * Start or the program's quit. The constructor gathers one thumbnail, slot and name per usable
 * landscape texture into three parallel vectors and makes itself the current camera. Run polls and
 * dispatches events, whose pad handler reaches the live instance through s_Live, then has the
 * camera manager update and draw, which ends in Render. Render lazily loads the full-size preview
 * for the selection through UpdatePreview. The destructor gives the frame back to the previous
 * camera and releases every texture it holds.
 */
#include "tv/debug/dbg_LandscapeTextures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/console/con_Console.h"
#include "core/input/evt_Event.h"
#include "core/input/evt_EventQueue.h"
#include "core/input/evt_EventSystem.h"
#include "core/system/sys_Application.h"
#include "core/system/sys_FrameTimer.h"
#include "core/text/str_Path.h"
#include "hud/hud_Resources.h"
#include "render/camera/cam_Manager.h"
#include "render/device/Renderer.h"
#include "render/draw/gfx_Draw.h"
#include "render/landscape/LandscapeRenderable.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "render/text/TextObject.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureCache.h"
#include "render/texture/gfx_TextureRecord.h"

namespace {

// The instance OnPad forwards to; OnPad is static, so the handler table cannot carry an object.
dbg_LandscapeTextures* s_Live = nullptr;
// Grid origin shared by all instances, so a moved grid keeps its place when the view is opened
// again.
int s_GridX = 0;
int s_GridY = 0;
// The pad's buttons word of the previous event (active low: nothing held at first).
unsigned s_PreviousButtons = 0xFFFFu;

// Button bits of the pad's buttons word; a clear bit means held.
constexpr unsigned kLeft = 0x80, kRight = 0x20, kUp = 0x10, kDown = 0x40, kStart = 0x08;

}  // namespace

int dbg_LandscapeTextures::GridX() { return s_GridX; }
int dbg_LandscapeTextures::GridY() { return s_GridY; }
// Sets the origin that ThumbnailAt adds to every thumbnail's cell offset.
void dbg_LandscapeTextures::SetGrid(int x, int y) {
  s_GridX = x;
  s_GridY = y;
}

dbg_LandscapeTextures::dbg_LandscapeTextures(const char* source)
    : cam_Camera("Landscape Textures"),
      m_pText(new TextObject(hud_Resources::Get()->GarageFont(), 0xFFFFFFFFu, 100, 0.0f, 0.0f)) {
  m_pView = gfx_View_Create();
  // Kept for UpdatePreview, which takes the picture folder from it; a null source becomes empty.
  std::snprintf(m_Source, sizeof m_Source, "%s", source != nullptr ? source : "");
  s_Live = this;
  // With all buttons counted as released, a button already held at the first pad event reads as a
  // fresh press.
  s_PreviousButtons = 0xFFFFu;
  if (const LandscapeRenderable* landscape = scn_Scene::Get()->GetLandscape()) {
    // Textures with no record or an over-long name are skipped, so an index here need not equal
    // the landscape's own texture index.
    for (int i = 0; i < landscape->TextureCount(); ++i) {
      const gfx_TextureRecord* record = landscape->Texture(i);
      if (record == nullptr) continue;
      char name[gfx_TextureCache::kNameSize];
      // A name too long for the texture cache has no picture to show.
      if (std::snprintf(name, sizeof name, "%s.dmp", record->name) >= static_cast<int>(sizeof name)) continue;
      // The three pushes keep m_Thumbnails, m_Slots and m_Names the same length and index-aligned;
      // Count() reads the first of them.
      m_Thumbnails.push_back(gfx_TextureCache::Get()->Load(name, -1));
      m_Slots.push_back(record->slot);
      m_Names.emplace_back(record->name);
    }
  }
  cam_Manager* cameras = cam_Manager::Get();
  // Remembered so the destructor can hand the frame back.
  m_pPrevious = cameras->GetCurrent();
  cameras->Add(this);
  cameras->Select(this);
}

dbg_LandscapeTextures::~dbg_LandscapeTextures() {
  cam_Manager* cameras = cam_Manager::Get();
  // The previous camera is selected again before this one is removed from the manager.
  if (m_pPrevious != nullptr) cameras->Select(m_pPrevious);
  cameras->Remove(this);
  gfx_View_Destroy(&m_pView);
  for (gfx_Texture* t : m_Thumbnails)
    if (t != nullptr) gfx_TextureCache::Get()->Release(t);
  if (m_pPreview != nullptr) gfx_TextureCache::Get()->Release(m_pPreview);
  delete m_pText;
  // Cleared only when it still points here, in case another instance has since taken over.
  if (s_Live == this) s_Live = nullptr;
}

void dbg_LandscapeTextures::Activate() {
  // Nine handler slots: slot 0 quits, slot 1 takes frame times, slots 5 and 6 both go to OnPad,
  // the rest are empty.
  static const evt_Handler kHandlers[9] = {evt_OnQuit, OnFrameTime, nullptr, nullptr, nullptr,
                                           OnPad,      OnPad,       nullptr, nullptr};
  evt_EventSystem::Get()->SetHandlers(kHandlers);
}

// Puts back the handler table that Activate replaced.
void dbg_LandscapeTextures::Deactivate() { evt_EventSystem::Get()->SetDefaultHandlers(); }

void dbg_LandscapeTextures::OnFrameTime(evt_Event* event) {
  sys_FrameTimer::SetTime(static_cast<evt_FrameTimeEvent*>(event)->m_Seconds);
}

void dbg_LandscapeTextures::OnPad(evt_Event* event) {
  const auto* pad = static_cast<evt_PadEvent*>(event);
  // The bytes from offset 6 of the event data are passed as the two stick axes.
  if (s_Live != nullptr) s_Live->Press(pad->Buttons(), pad->m_Data + 6);
  // Updated after Press, which needs the old word to find edges; in the other order no press would
  // ever be seen.
  s_PreviousButtons = pad->Buttons();
}

int dbg_LandscapeTextures::SlotOf(int i) const {
  // Out-of-range indices, including the one-past-the-end selection, give -1.
  return i >= 0 && i < Count() ? m_Slots[static_cast<std::size_t>(i)] : -1;
}

void dbg_LandscapeTextures::Press(unsigned buttons, const unsigned char* sticks) {
  // A press is a fall edge: the bit is clear now and was set last event. With previous 0xFFFF and
  // buttons 0xFF7F, kLeft counts as pressed and a second identical event does not.
  auto pressed = [&](unsigned bit) { return (buttons & bit) == 0 && ((buttons ^ s_PreviousButtons) & bit) != 0; };
  if (pressed(kLeft) && m_Selected > 0) --m_Selected;
  // The selection may reach one past the last texture, where nothing is previewed.
  if (pressed(kRight) && m_Selected < Count()) ++m_Selected;
  // Up looks for slot + 1 and Down for slot - 1; when several textures share that slot the last
  // index wins, and when none has it the selection stays.
  for (int step : {1, -1}) {
    if (!pressed(step == 1 ? kUp : kDown) || m_Selected >= Count()) continue;
    const int wanted = SlotOf(m_Selected) + step;
    int found = -1;
    for (int i = 0; i < Count(); ++i)
      if (SlotOf(i) == wanted) found = i;
    if (found >= 0) m_Selected = found;
  }
  if (pressed(kStart)) m_Done = 1;
  // Axis 0 moves the grid horizontally and axis 1 vertically; offsets within 32 of centre are
  // ignored. A reading of 200 gives d = 72 and moves the grid 9 pixels; 100 gives d = -28 and
  // nothing.
  for (int axis = 0; axis < 2; ++axis) {
    const int d = static_cast<int>(sticks[axis]) - 128;
    if (std::abs(d) > 32) (axis == 0 ? s_GridX : s_GridY) += d / 8;
  }
}

void dbg_LandscapeTextures::ThumbnailAt(int i, int& x, int& y) const {
  // Row-major cells of kThumb pixels; index 17 lands one cell right and one cell down from the
  // grid origin.
  x = s_GridX + kThumb * (i % kPerRow);
  y = s_GridY + kThumb * (i / kPerRow);
}

void dbg_LandscapeTextures::UpdatePreview() {
  // A full-size picture is loaded only when the selection changes; PreviewLoads counts the loads.
  if (m_Selected == m_PreviewIndex) return;
  if (m_pPreview != nullptr) gfx_TextureCache::Get()->Release(m_pPreview);
  char path[512];
  Str_DirectoryPart(path, static_cast<int>(sizeof path), m_Source);
  // The texture's name is appended to the folder part of the source path, cut to fit the 512-byte
  // buffer.
  std::snprintf(path + std::strlen(path), sizeof path - std::strlen(path), "%s",
                m_Names[static_cast<std::size_t>(m_Selected)].c_str());
  m_pPreview = gfx_TextureCache::Get()->Load(path, -1);
  m_PreviewIndex = m_Selected;
  ++m_PreviewLoads;
}

void dbg_LandscapeTextures::Render() {
  gfx_RenderQueue::SetView(m_pView);
  Renderer_ClearView(m_pView);
  gfx_RenderQueue::SelectViewport(0);
  // State packets 0 and 1 bracket everything drawn in this view.
  gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(0));
  gfx_Draw* draw = gfx_Draw::Get();
  for (int i = 0; i < Count(); ++i) {
    gfx_Texture* t = m_Thumbnails[static_cast<std::size_t>(i)];
    if (t == nullptr) continue;
    int x, y;
    ThumbnailAt(i, x, y);
    // The whole texture shrunk into the thumbnail (texel coordinates).
    gfx_RenderQueue::SetTexture(t);
    draw->SpriteColour(x, y, kThumb, kThumb, 0xFFFFFFFFu, 0.0f, 0.0f, static_cast<float>(t->GetWidth()),
                       static_cast<float>(t->GetHeight()));
  }
  // A selection one past the end draws no preview, name or size.
  if (m_Selected >= 0 && m_Selected < Count()) {
    UpdatePreview();
    gfx_Texture* selected = m_Thumbnails[static_cast<std::size_t>(m_Selected)];
    const int w = selected != nullptr ? selected->GetWidth() : 0;
    const int h = selected != nullptr ? selected->GetHeight() : 0;
    const int y0 = (512 - w) / 2;
    const float fw = static_cast<float>(w);
    const struct {
      gfx_Texture* texture;
      int x;
    } sides[2] = {{selected, 256 - w}, {m_pPreview, 256}};
    for (const auto& side : sides) {
      // A black backing square is drawn even when that side has no texture.
      draw->FillRect(0xFF000000u, static_cast<float>(side.x), static_cast<float>(y0), fw, fw);
      if (side.texture == nullptr) continue;
      gfx_RenderQueue::SetTexture(side.texture);
      for (int i = 0; i < 3; ++i) draw->SpriteColour(side.x, y0, w, w, 0xFFFFFFFFu, 0.0f, 0.0f, fw, fw);
    }
    m_pText->SetColour(0xFF000000u);
    m_pText->SetAlignment(0);
    m_pText->SetPen(192.0f, 328.0f);
    m_pText->SetText(m_Names[static_cast<std::size_t>(m_Selected)].c_str());
    m_pText->SetPen(192.0f, 344.0f);
    m_pText->Printf("%d x %d", w, h);
    m_pText->SetPen(192.0f, 360.0f);
    m_pText->Printf("Slot %d", SlotOf(m_Selected));
    // The text goes down four times in black, offset one pixel diagonally each way, then once in
    // white on top, giving an outlined label.
    static constexpr float kOffsets[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& o : kOffsets) m_pText->Draw(o[0], o[1], nullptr);
    m_pText->SetColourAll(0xFFFFFFFFu);
    m_pText->Draw(0.0f, 0.0f, nullptr);
    // Clearing leaves the text object empty for the next frame's three lines.
    m_pText->Clear();
  }
  gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(1));
}

void dbg_LandscapeTextures::Run(int maxFrames) {
  cam_Manager* cameras = cam_Manager::Get();
  const float start = sys_FrameTimer::GetTime();
  for (int frame = 0; !m_Done; ++frame) {
    evt_EventQueue* queue = evt_EventQueue::Get();
    evt_EventSystem::Get()->Poll(queue);
    evt_EventSystem::Get()->Dispatch(queue);
    // Cameras get the seconds elapsed since Run began.
    cameras->Update(sys_FrameTimer::GetTime() - start);
    cameras->RenderFrame();
    // Checked after drawing, so at least one frame is shown; maxFrames = 3 draws frames 0, 1 and 2
    // and stops.
    if (maxFrames > 0 && frame + 1 >= maxFrames) break;
    // The program's quit ends the view too (a run without a pad has no Start).
    if (sys_Application::Get() != nullptr && sys_Application::Get()->Quit() != 0) break;
  }
}
