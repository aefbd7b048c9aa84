/*
 * Plays the television opening of a presented race and draws its cards over the scene.
 * tv_FlcOverlay plays the opening animation on its own layer and brings the car sounds back as it
 * fades. tv_WeekendIntro creates the overlay when it is set animating, holds back its own cards
 * until the fade begins, and deletes the overlay once it has finished. Draw turns the time since
 * the second drawn frame into a phase through At, then draws the title card, the track guide or
 * the grid, whose pages PageAt picks. The car at the head of the current grid page is kept as the
 * race director camera's target.
 */
#include "tv/intro/tv_WeekendIntro.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/system/sys_FrameTimer.h"
#include "hud/hud_Resources.h"
#include "render/draw/gfx_Draw.h"
#include "render/flic/FlicPlayer.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/text/TextObject.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureCache.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Team.h"
#include "server/race/info_Track.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "soundclient/snd_Interface.h"
#include "tv/camera/cam_RaceCamera.h"
#include "tv/director/tv_DirectorClient.h"
#include "tv/intro/tv_TrackGuide.h"

namespace {

// Title-card seconds by "introNo" where the region's language asks for them.
constexpr float kTitleTimes[tv_kTrackGuides] = {12, 10, 11, 10, 12, 12, 8, 8, 8, 8, 8, 8, 8, 11, 8, 12, 10};

// Colours as (red, green, blue) with an alpha.
u32 Rgba(u32 r, u32 g, u32 b, float alpha) {
  // The alpha is clamped to 0-1 and truncated to a byte in the top eight bits, with red, green and
  // blue below it; Black(0.5f) gives 127 << 24, which is 0x7F000000.
  const float a = std::clamp(alpha, 0.0f, 1.0f);
  return static_cast<u32>(static_cast<int>(255.0f * a)) << 24 | r << 16 | g << 8 | b;
}
u32 Black(float a) { return Rgba(0, 0, 0, a); }
u32 White(float a) { return Rgba(255, 255, 255, a); }
u32 Gold(float a) { return Rgba(255, 215, 0, a); }
u32 TeamBlue(float a) { return Rgba(30, 213, 239, a); }

TextObject* MakeText(Font* font) { return new TextObject(font, 0xFFFFFFFFu, 100, 0.0f, 0.0f); }

// Sets the clamp mode of both texture axes to the given value; the caller owns the detached packet
// and frees it through Scene_FreeAfterFrame.
void* ClampPacket(int clamp) {
  gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
  b->Begin(0, 0);
  b->BeginTag();
  b->BeginGsRegs(0);
  b->SetClamp(clamp, clamp);
  b->EndGsRegs();
  b->EndTag();
  b->End();
  return b->Detach();
}

void Release(gfx_Texture*& texture) {
  // The pointer is nulled even when it was already null, so a second Release gives the cache
  // nothing more.
  if (texture != nullptr) gfx_TextureCache::Get()->Release(texture);
  texture = nullptr;
}

// The whole picture as a sprite (the texture's own size in texels).
void WholeSprite(gfx_Texture* texture, int x, int y, int w, int h, u32 colour) {
  if (texture == nullptr) return;
  gfx_RenderQueue::SetTexture(texture);
  // The source rectangle spans the texture's full size in texels, so the whole picture is
  // stretched to w by h.
  gfx_Draw::Get()->SpriteColour(x, y, w, h, colour, 0.0f, 0.0f, static_cast<float>(texture->GetWidth()),
                                static_cast<float>(texture->GetHeight()));
}

}  // namespace

// ---- the opening animation ---------------------------------------------------------------

tv_FlcOverlay::tv_FlcOverlay() : scn_SceneObject(27), scn_Renderable(27), m_pPlayer(new FlicPlayer("orvel\\anim256.flc")) {
  m_pPlayer->SetFade(1);
  // The car sounds stop while the animation covers the screen; the flag stays 1 until the fade
  // begins or the overlay is deleted.
  snd_Interface::Get()->StopCarSounds();
  g_FlcOverlayActive = 1;
}

tv_FlcOverlay::~tv_FlcOverlay() {
  // Cleared here as well, so an overlay deleted before it faded does not leave the flag set.
  g_FlcOverlayActive = 0;
  delete m_pPlayer;
}

int tv_FlcOverlay::IsFinished() const { return m_pPlayer->IsFinished(); }

// Fading means the fade level has left kFadeStart; until then the animation plays in full.
int tv_FlcOverlay::IsFading() const { return m_pPlayer->GetFadeLevel() != FlicPlayer::kFadeStart; }

void tv_FlcOverlay::Update() {
  snd_Interface* sound = snd_Interface::Get();
  if (IsFading()) {
    g_FlcOverlayActive = 0;
    // Only the first fading update restarts the car sounds; m_SoundsBack keeps later updates from
    // starting them again.
    if (!m_SoundsBack) {
      sound->StartCarSounds();
      m_SoundsBack = 1;
    }
    // 0.78125 is 100 / 128, so the effects volume rises with the fade: 64 levels below kFadeStart
    // give 50, and anything from 98 up is rounded to 100.
    const float percent = (FlicPlayer::kFadeStart - m_pPlayer->GetFadeLevel()) * 0.78125f;
    sound->SetEffectsScale(percent >= 98.0f ? 100 : static_cast<int>(percent));
  }
  // Played only on updates made before the player has shown any frame.
  if (m_pPlayer->GetFramesShown() == 0) sound->PlayFrontEnd(17);
  m_pPlayer->Step();
}

void tv_FlcOverlay::Draw() { m_pPlayer->Draw(); }

// ---- the introduction ----------------------------------------------------------------------

float tv_WeekendIntro::TitleCardTime(int introNo) {
  // mend: the table was indexed by the track's "introNo" unchecked, so a description
  // with a larger number read past it; such a track gets the plain 8 s.
  if (introNo < 0 || introNo >= tv_kTrackGuides) return 8.0f;
  const int language = g_Options.language;
  // Region 1, and region 2 in language 1, take the table's time; region 2 in language 0 takes the
  // same times but 13 s for number 0; every other case takes 8 s. For example, introNo 4 in region
  // 1 gives 12 s.
  if (g_Region == 1 || (g_Region == 2 && language == 1)) return kTitleTimes[introNo];
  if (g_Region == 2 && language == 0) return introNo == 0 ? 13.0f : kTitleTimes[introNo];
  return 8.0f;
}

void tv_WeekendIntro::TrackPicturePath(const char* picture, char* out, int size) {
  std::snprintf(out, static_cast<std::size_t>(size), "skins\\textures\\tracks\\%s.tga", picture);
}

tv_WeekendIntro::tv_WeekendIntro(tv_DirectorClient* client)
    : scn_Renderable(25), m_pClient(client) {
  // Without a race description the guide origin stays at (80, 68) and the title card at 8 s.
  if (const info_Track* track = Track()) {
    m_OriginX = track->introOffsetX;
    m_OriginY = track->introOffsetY;
    m_Durations[0] = TitleCardTime(track->introNo);
  }
  // Both clamp packets are built once here and called around the guide pictures in DrawGuide.
  m_pClampOn = ClampPacket(1);
  m_pClampOff = ClampPacket(0);
}

tv_WeekendIntro::~tv_WeekendIntro() {
  Release(m_pLogo);
  Release(m_pStartLine1);
  Release(m_pStartLine2);
  Release(m_pNumberPlate);
  for (gfx_Texture*& picture : m_pPictures) Release(picture);
  delete m_pOverlay;
  // The clamp packets are released after the frame rather than at once, as the current frame's
  // queue may still call them.
  Scene_FreeAfterFrame(m_pClampOn);
  Scene_FreeAfterFrame(m_pClampOff);
  // The client hears that the race is ready whenever the introduction goes, even if it is deleted
  // before finishing.
  m_pClient->IntroSetRaceReady();
  delete m_pGridNums;
  delete m_pGridNames;
  delete m_pTitle;
  delete m_pClassic;
}

const info_Track* tv_WeekendIntro::Track() const {
  const race_GrandPrix* race = m_pClient->IntroGrandPrix();
  return race != nullptr ? race->track : nullptr;
}

void tv_WeekendIntro::LoadPictures() {
  // The fonts and pictures are taken when the sequence first plays, so a race that is
  // not presented leaves the texture slots as they were.
  if (m_PicturesLoaded) return;
  m_PicturesLoaded = 1;
  m_pClassic = MakeText(hud_Resources::Get()->TvClassicFont());
  m_pTitle = MakeText(hud_Resources::Get()->TvClassicTitleFont());
  m_pGridNames = MakeText(hud_Resources::Get()->TvClassicGridNamesFont());
  m_pGridNums = MakeText(hud_Resources::Get()->TvClassicGridNumsFont());
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  m_pLogo = cache->Load("screens\\Orvel_logo.tga", -1);
  m_pStartLine1 = cache->Load("screens\\sg_1.tga", -1);
  m_pStartLine2 = cache->Load("screens\\sg_2.tga", -1);
  m_pNumberPlate = cache->Load("screens\\sg_num.tga", -1);
  const info_Track* track = Track();
  // A number outside the table has no pictures.
  if (track == nullptr || track->introNo < 0 || track->introNo >= tv_kTrackGuides) return;
  const tv_TrackGuide& guide = tv_kTrackGuideTable[track->introNo];
  for (int slot = 0; slot < kGuideSlots; ++slot) {
    if ((guide.slots & (1u << slot)) == 0) continue;
    char picture[40], path[96];
    // Each set bit loads one picture; slot 5 gives row 'a' + 5 / 3 = 'b' and column '1' + 5 % 3 =
    // '3', so the name ends in "_b3".
    std::snprintf(picture, sizeof picture, "%s_%c%c", guide.name, 'a' + slot / 3, '1' + slot % 3);
    TrackPicturePath(picture, path, static_cast<int>(sizeof path));
    m_pPictures[slot] = cache->Load(path, -1);
  }
}

void tv_WeekendIntro::SetAnimating(int animating) {
  // Normalised to 0 or 1, so any non-zero value matches an earlier start; only a change acts.
  animating = animating != 0;
  if (animating == m_Animating) return;
  m_Animating = animating;
  if (animating) {
    LoadPictures();
    // A new overlay is made only when none exists; Draw deletes a finished one, so a later restart
    // makes another.
    if (m_pOverlay == nullptr) m_pOverlay = new tv_FlcOverlay;
  } else {
    // Stopping marks the race ready at once, without waiting for the sequence to end.
    m_pClient->IntroSetRaceReady();
  }
}

void tv_WeekendIntro::ForgetCar(const hud_ViewedCar* car) {
  // Keeps Draw from handing a dropped car to the race director camera.
  if (m_pFollowed == car) m_pFollowed = nullptr;
}

tv_WeekendIntro::Moment tv_WeekendIntro::At(float t) const {
  Moment m;
  // Each phase k runs from its own time 0 to m_Durations[k], fades out over the next 0.5 s and
  // leaves a 0.25 s gap. The next phase then fades in over 0.5 s, its t counted from -0.5, so it
  // starts 1.25 s after the previous one ended. With the defaults {8, 8, 87, 3}: t = 8.2 is phase
  // 0 at alpha 0.6, t = 8.6 is the gap, t = 9.0 is phase 1 at -0.25 with alpha 0.5, and phase 1
  // reaches 0 at 9.25.
  for (int k = 0; k < 4; ++k) {
    const float d = m_Durations[k];
    if (t >= d) {
      const float over = t - d;
      if (over < 0.5f) {
        m.phase = k;
        m.alpha = 1.0f - 2.0f * over;
        // During the fade-out inPhase is past the duration, so Draw's remaining time goes below
        // zero.
        m.inPhase = t;
        return m;
      }
      if (over < 0.75f) {
        m.phase = -1;
        m.alpha = 0.0f;
        return m;
      }
      t = t - d - 1.25f;
      continue;
    }
    m.phase = k;
    m.alpha = t < 0.0f ? 2.0f * t + 1.0f : 1.0f;
    m.inPhase = t;
    return m;
  }
  // Phase 3's fade and gap have passed.
  m.phase = 4;
  m.alpha = 0.0f;
  return m;
}

tv_WeekendIntro::GridPage tv_WeekendIntro::PageAt(float p, float phaseTime) {
  GridPage page;
  // Past the phase's end the page starts at slot 22, and DrawGrid follows no car from it.
  if (p > phaseTime) {
    page.slot = 22;
    return page;
  }
  if (p < 0.0f) return page;
  // Pages last 15 s and each starts 4 slots after the last, page 0 at -2, the start-line picture.
  // In the first 3 s of page i >= 1 the previous page slides out: slide falls from 1 to 0 over 1.5
  // s and then stays 0. For p = 31: i = 2 and within = 1, so slot 2, nextSlot 6 and slide 1/3.
  const int i = static_cast<int>(p / 15.0f);
  const float within = p - 15.0f * static_cast<float>(i);
  if (i >= 1 && within < 3.0f) {
    page.slot = -2 + 4 * (i - 1);
    page.nextSlot = -2 + 4 * i;
    page.slide = std::max(1.0f - 2.0f * within / 3.0f, 0.0f);
    return page;
  }
  page.slot = -2 + 4 * i;
  return page;
}

void tv_WeekendIntro::Draw() {
  if (m_Animating) {
    bool draw = true;
    // While the overlay plays in full the cards are held back; while it fades they draw under it.
    // A finished overlay is deleted here, and the intro start and race-ready are signalled.
    if (m_pOverlay != nullptr && m_pOverlay->IsFinished()) {
      delete m_pOverlay;
      m_pOverlay = nullptr;
      snd_Interface::Get()->SignalIntroStart();
      std::printf("Started intro...\n");
      m_pClient->IntroSetRaceReady();
    } else if (m_pOverlay != nullptr && !m_pOverlay->IsFading()) {
      draw = false;
    }
    if (draw && !m_Done) {
      const float now = sys_FrameTimer::GetTime();
      // The start is reset on each of the first two drawn frames, so the sequence is timed from
      // the second.
      if (++m_FrameCount <= 2) m_Start = now;
      const Moment m = At(now - m_Start);
      if (m.phase == 4) {
        m_Done = 1;
      } else if (m.phase >= 0) {
        m_Alpha = m.alpha;
        m_Remaining = m_Durations[m.phase] - m.inPhase;
        // Signalled once, on reaching phase 2. In region 2 it waits for 360 drawn frames of phase
        // 2, since only there does the counter advance.
        if (m.phase == 2 && !m_GridStarted && (g_Region != 2 || ++m_GridCounter >= 360)) {
          snd_Interface::Get()->SignalGridStart();
          std::printf("Started grid...\n");
          m_GridStarted = 1;
        }
        // State packet 0 goes before the card and 1 after it; phase 3 draws nothing in between,
        // which makes the closing pause.
        gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(0));
        switch (m.phase) {
          case 0: DrawTitle(m.alpha); break;
          case 1: DrawGuide(m.alpha); break;
          case 2: DrawGrid(m.inPhase, m.alpha); break;
          default: break;
        }
        gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(1));
      }
    }
  }
  // Runs whether or not the sequence animates and retargets only on a change, so the camera keeps
  // the last grid car until ForgetCar clears it.
  if (m_pFollowed != nullptr) {
    if (auto* camera = static_cast<cam_RaceCamera*>(m_pClient->DirectorRaceDirectorCamera())) {
      if (camera->GetTarget(0) != m_pFollowed) camera->SetTarget(0, m_pFollowed);
    }
  }
}

void tv_WeekendIntro::DrawTitle(float a) {
  gfx_Draw* draw = gfx_Draw::Get();
  // Two half-alpha bands darken the top and bottom of the 512-wide screen; both names are queued
  // on one text object and drawn in a single call.
  draw->FillRect(Black(a / 2.0f), 0.0f, 0.0f, 512.0f, 144.96f);
  draw->FillRect(Black(a / 2.0f), 0.0f, 340.0f, 512.0f, 172.0f);
  if (m_pLogo != nullptr) {
    gfx_RenderQueue::SetTexture(m_pLogo);
    draw->SpriteUV(0, 0, 128, 128, 220, 18, 128, 128, 0xFF808080u);
  }
  const info_Track* track = Track();
  if (track == nullptr) return;
  TextObject* text = m_pClassic;
  text->SetAlignment(1);
  text->SetScale(1.0f);
  text->SetSpacing(1.0f);
  text->SetColour(White(a));
  const float line = text->GetLineHeight();
  // The race name's width sets the 2-pixel underline, drawn centred on x = 256 just below that
  // name.
  const float width = text->GetWidth(track->race) * text->GetScale();
  text->SetPen(256.0f, 368.0f);
  text->SetText(track->race);
  text->SetPen(256.0f, 370.0f + line);
  text->SetText(track->displayName);
  text->Draw(0.0f, 0.0f, nullptr);
  text->Clear();
  draw->FillRect(White(a), 256.0f - width / 2.0f, 368.0f + line, width, 2.0f);
}

void tv_WeekendIntro::DrawGuide(float a) {
  gfx_Draw* draw = gfx_Draw::Get();
  draw->FillRect(Black(a / 2.0f), 0.0f, 0.0f, 512.0f, 512.0f);
  if (m_pLogo != nullptr) {
    gfx_RenderQueue::SetTexture(m_pLogo);
    draw->SpriteUV(0, 0, 128, 128, 54, 18, 128, 128, 0xFF808080u);
  }
  gfx_RenderQueue::Call(m_pClampOn);
  for (int slot = 0; slot < kGuideSlots; ++slot) {
    if (m_pPictures[slot] == nullptr) continue;
    gfx_RenderQueue::SetTexture(m_pPictures[slot]);
    // Pictures tile a 3 by 3 grid of 128-pixel cells from the track's origin, raised 36 pixels;
    // slot 5 sits at (originX + 256, originY + 92).
    draw->SpriteUV(0, 0, 128, 128, static_cast<int>(m_OriginX) + 128 * (slot % 3),
                   static_cast<int>(m_OriginY) - 36 + 128 * (slot / 3), 128, 128, White(a));
  }
  gfx_RenderQueue::Call(m_pClampOff);
  const info_Track* track = Track();
  if (track == nullptr) return;
  // The shadow's alpha is a - 0.5, so shadows show only while the card is more than half faded in.
  const float shadow = std::max(a - 0.5f, 0.0f);
  char length[32];
  std::snprintf(length, sizeof length, "%.3f Kms", static_cast<double>(track->lapLengthKm));
  TextObject* title = m_pTitle;
  title->SetAlignment(1);
  title->SetScale(1.0f);
  title->SetSpacing(2.0f);
  // Copy 0 is the shadow, 2 pixels down and right; copy 1 is the gold text drawn over it.
  for (int copy = 0; copy < 2; ++copy) {
    const float d = copy == 0 ? 2.0f : 0.0f;
    title->SetColour(copy == 0 ? Black(shadow) : Gold(a));
    title->SetPen(300.0f + d, 41.0f + d);
    title->SetText(track->displayName);
    title->SetPen(300.0f + d, 78.0f + d);
    title->SetText(length);
    title->Draw(0.0f, 0.0f, nullptr);
    title->Clear();
  }
  static const char* const kKey[4] = {"1=INTERMEDIATE 1", "2=INTERMEDIATE 2", "F=FINISH LINE", "S=SPEED TRAP"};
  TextObject* text = m_pClassic;
  text->SetAlignment(track->introKeyLeft != 0 ? 0 : 2);
  text->SetScale(1.0f);
  text->SetSpacing(0.75f);
  for (int copy = 0; copy < 2; ++copy) {
    const float d = copy == 0 ? 2.0f : 0.0f;
    text->SetColour(copy == 0 ? Black(shadow) : Gold(a));
    for (int i = 0; i < 4; ++i) {
      // The four key lines sit 23 pixels apart from the track's key position, raised 36 like the
      // pictures.
      text->SetPen(static_cast<float>(track->introKeyX) + d, static_cast<float>(track->introKeyY - 36 + 23 * i) + d);
      text->SetText(kKey[i]);
    }
    text->Draw(0.0f, 0.0f, nullptr);
    text->Clear();
  }
}

void tv_WeekendIntro::DrawGrid(float p, float a) {
  gfx_Draw::Get()->FillRect(Black(a / 2.0f), 0.0f, 80.0f, 512.0f, 280.0f);
  const info_Track* track = Track();
  float y1 = 127.0f, y2 = 250.0f;
  // Tracks with grid_odd swap the two row heights, so the stagger starts on the other side.
  if (track != nullptr && track->grid_odd != 0) std::swap(y1, y2);
  const GridPage page = PageAt(p, m_Durations[2]);
  // During a slide the outgoing page fades in place by the slide fraction, while the incoming one
  // moves in from 1230 pixels to the right; the followed car changes only once the slide is over.
  if (page.nextSlot != -100) {
    DrawPage(page.slot, a * page.slide, 0.0f, y1, y2);
    DrawPage(page.nextSlot, a, 1230.0f * page.slide, y1, y2);
    return;
  }
  // Only a page whose first slot is a grid place, 0-21, changes the followed car; the start-line
  // page and the page past the end keep the last one.
  if (page.slot >= 0 && page.slot < 22) m_pFollowed = m_pClient->IntroGridCar(page.slot);
  DrawPage(page.slot, a, 0.0f, y1, y2);
}

void tv_WeekendIntro::DrawPage(int first, float a, float xOffset, float y1, float y2) {
  // Two columns of two: x 25 and 71 on the left, 256 and 302 on the right, with the second of each
  // pair on the other row height, giving the staggered grid.
  DrawGridSlot(first, 25.0f, y1, a, xOffset);
  DrawGridSlot(first + 1, 71.0f, y2, a, xOffset);
  DrawGridSlot(first + 2, 256.0f, y1, a, xOffset);
  DrawGridSlot(first + 3, 302.0f, y2, a, xOffset);
}

void tv_WeekendIntro::DrawGridSlot(int slot, float x, float y, float a, float xOffset) {
  gfx_Draw* draw = gfx_Draw::Get();
  // The start-line page: the two start-line pictures and a chequered strip of 2 columns by 7 rows
  // of 5 by 40 pixels.
  if (slot == -2) {
    const int dx = static_cast<int>(xOffset);
    WholeSprite(m_pStartLine2, 23 + dx, 169, 128, 128, White(a));
    WholeSprite(m_pStartLine1, 150 + dx, 169, 128, 128, White(a));
    for (int column = 0; column < 2; ++column) {
      for (int row = 0; row < 7; ++row) {
        const bool black = (row + column) % 2 == 0;
        draw->FillRect(black ? Black(a) : White(a), 215.0f + 5.0f * static_cast<float>(column) + xOffset,
                       80.0f + 40.0f * static_cast<float>(row), 5.0f, 40.0f);
      }
    }
    return;
  }
  const race_GrandPrix* race = m_pClient->IntroGrandPrix();
  const race_DriverEntry* entry = race != nullptr && race->drivers != nullptr ? race->drivers->At(slot) : nullptr;
  // A negative slot, or one without an entry or a driver, draws nothing.
  if (slot < 0 || entry == nullptr || entry->driver == nullptr) return;
  x += xOffset;
  draw->FillRect(Gold(a), x, y, 47.0f, 63.0f);
  m_pGridNums->SetAlignment(1);
  m_pGridNums->SetScale(1.0f);
  m_pGridNums->SetSpacing(1.0f);
  m_pGridNums->SetColour(Black(a));
  m_pGridNums->SetPen(x + 24.0f, y + 4.0f);
  // The gold box shows the grid place counted from 1.
  m_pGridNums->Printf("%d", slot + 1);
  m_pGridNums->Draw(0.0f, 0.0f, nullptr);
  m_pGridNums->Clear();

  TextObject* text = m_pClassic;
  text->SetAlignment(0);
  text->SetScale(1.0f);
  text->SetSpacing(0.5f);
  // Shadows fall one pixel down and right at alpha a * a, so they fade ahead of the text; with the
  // text at 0.5 the shadow is at 0.25.
  text->SetColour(Black(a * a));
  text->SetPen(x + 59.0f, y - 5.0f);
  text->SetText(entry->driver->uppername);
  text->SetColour(White(a));
  text->SetPen(x + 58.0f, y - 6.0f);
  text->SetText(entry->driver->uppername);
  // The pen's x after the driver name places the number plate 20 pixels past the name's end.
  const float end = text->GetPenX();
  if (entry->team != nullptr) {
    text->SetColour(Black(a * a));
    text->SetPen(x + 59.0f, y + 20.0f);
    text->SetText(entry->team->uppername);
    text->SetColour(TeamBlue(a));
    text->SetPen(x + 58.0f, y + 19.0f);
    text->SetText(entry->team->uppername);
  }
  text->Draw(0.0f, 0.0f, nullptr);
  text->Clear();
  WholeSprite(m_pNumberPlate, static_cast<int>(end + 20.0f), static_cast<int>(y - 4.0f), 32, 32, White(a));
  const int number = entry->driver->car_num;
  text->SetAlignment(1);
  text->SetColour(Black(a));
  // The number is centred on the plate, one pixel further right for numbers 10-19.
  text->SetPen(end + 20.0f + (number >= 10 && number <= 19 ? 14.0f : 13.0f), y - 6.0f);
  text->Printf("%d", number);
  text->Draw(0.0f, 0.0f, nullptr);
  text->Clear();
}
