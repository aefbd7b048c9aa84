/*
 * Runs the in-race garage as a modal screen. Run takes over the event handlers, camera and HUD
 * mode, then loops until Close. Update is the per-frame step. m_State picks the view: 0 is the
 * side menu and set-up list, 1 fades into a tile, 2 shows a tile's values, 3 fades back, and 4 or
 * more hands the frame to UpdateCard. m_Blend moves by 0.04 a frame between these views. Pad and
 * wheel events become a button array that DispatchButtons routes to OnUp, OnDown and the other
 * handlers, with m_Hold counters deciding fresh presses and repeats. Everything game-specific goes
 * through garage_Host; without a host the screen loads nothing and closes itself.
 */
#include "hud/garage/garage_Screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/console/con_Console.h"
#include "core/input/evt_Event.h"
#include "core/input/evt_EventQueue.h"
#include "core/input/evt_EventSystem.h"
#include "core/input/inp_PadManager.h"
#include "core/input/inp_WheelManager.h"
#include "core/system/FatalErrorScreen.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/system/sys_Application.h"
#include "core/system/sys_FrameTimer.h"
#include "hud/display/hud_DisplayMode.h"
#include "hud/garage/garage_Host.h"
#include "hud/hud_Fader.h"
#include "hud/hud_Resources.h"
#include "hud/menus/menu_RaceMenu.h"
#include "render/camera/cam_Camera.h"
#include "render/camera/cam_Manager.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/text/TextObject.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureCache.h"
#include "soundclient/snd_Interface.h"

// The screen that the pad and wheel handlers forward to. The constructor sets it, the destructor
// clears it only while it still points here, and ForgetMachine clears it unconditionally.
garage_Screen* g_GarageScreen = nullptr;

namespace {

// Colours, 0xAARRGGBB.
constexpr unsigned kWhite = 0xFFFFFFFFu;
constexpr unsigned kBlack = 0xFF000000u;
constexpr unsigned kGreen = 0xFF1CD828u;
constexpr unsigned kGrey = 0xFF636363u;
constexpr unsigned kAmber = 0xFFFFD600u;
constexpr unsigned kLightBlue = 0xFF1EDBF7u;
constexpr unsigned kRed = 0xFFD60000u;
constexpr unsigned kBlue = 0xFF0000FFu;
// The two gauge colours differ only in alpha: 0x7F for a plain gauge, 0xBF for the selected
// value's gauge while its tile is active.
constexpr unsigned kGauge = 0x7FFFFFFFu;
constexpr unsigned kGaugeActive = 0xBFFFFFFFu;

// Compared with the host's session kind. Only these two kinds switch the sound's garage flag and
// get the race sidebar icon. Kind 8 also keeps Close from restoring the HUD mode.
constexpr int kSessionTest = 8;
constexpr int kSessionRace = 7;
// 1 / 0.04 = 25 frames for a full fade in or out.
constexpr float kFadeStep = 0.04f;
constexpr int kMoveSound = 0, kAcceptSound = 1;

// The hidden-mode access code and the matcher's position.
const char kSequence[] = "441144224411442244";
// Index of the next expected character. It is shared by every screen and reset by
// garage_ResetPadSequence, ForgetMachine and each completed match.
int s_SequencePosition = 0;

// Scales only the alpha byte by blend, clamped to 0..255, and keeps RGB. Example: kGrey 0xFF636363
// at blend 0.5 gives 127.5, truncated to 127, so the result is 0x7F636363.
unsigned Alpha(unsigned colour, float blend) {
  const float a = static_cast<float>(colour >> 24) * blend;
  const unsigned ai = a <= 0.0f ? 0u : (a >= 255.0f ? 255u : static_cast<unsigned>(a));
  return (colour & 0x00FFFFFFu) | ai << 24;
}

// Per channel, alpha included: first x blend + second x (1 - blend).
unsigned Mix(unsigned first, unsigned second, float blend) {
  // Example for one channel: first 0xFF, second 0x1C, blend 0.5 gives 127.5 + 14 = 141.5,
  // truncated to 141. At blend 1 the result is first; at blend 0 it is second.
  unsigned out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float a = static_cast<float>((first >> shift) & 0xFF);
    const float b = static_cast<float>((second >> shift) & 0xFF);
    out |= (static_cast<unsigned>(a * blend + b * (1.0f - blend)) & 0xFF) << shift;
  }
  return out;
}

// The level is clamped to 0..255 and written to all three colour bytes; alpha goes into the top
// byte as given.
unsigned Grey(int level, int alpha) {
  const unsigned g = static_cast<unsigned>(level < 0 ? 0 : (level > 255 ? 255 : level));
  return static_cast<unsigned>(alpha) << 24 | g << 16 | g << 8 | g;
}

void Play(int effect) { snd_Interface::Get()->PlayFrontEnd(effect); }

// Pads arrive as device 0 and the wheel as device 2. The device number indexes m_Hold and
// m_BackHeld. Both handlers do nothing while no screen is published.
void OnPad0(evt_Event* event) {
  if (g_GarageScreen != nullptr) g_GarageScreen->OnPadEvent(0, event);
}
void OnWheel0(evt_Event* event) {
  if (g_GarageScreen != nullptr) g_GarageScreen->OnWheelEvent(2, event);
}
void Ignore(evt_Event*) {}

// A null host reads as session kind 0, so no session-specific branch is taken.
int SessionKindOf(garage_Host* host) { return host != nullptr ? host->SessionKind() : 0; }

}  // namespace

// Advances on a matching key and goes back to the start on any other key. When the position
// reaches the terminator after all 18 keys, it resets and returns 1 exactly once, and the next key
// starts a new run.
int garage_MatchPadSequence(int key) {
  if (key == kSequence[s_SequencePosition]) {
    ++s_SequencePosition;
  } else {
    s_SequencePosition = 0;
  }
  if (kSequence[s_SequencePosition] == '\0') {
    s_SequencePosition = 0;
    return 1;
  }
  return 0;
}

void garage_ResetPadSequence() { s_SequencePosition = 0; }

// ---- Construction ---------------------------------------------------------------------------

garage_Screen::garage_Screen(garage_Host* host) : scn_Renderable(25), m_pHost(host), m_Red(kRed) {
  // Textures and text objects are only loaded with a host; a host-less screen never draws.
  if (m_pHost != nullptr) {
    m_pLogos = gfx_TextureCache::Get()->Load("skins\\textures\\garage\\timinglogos.tga", -1);
    m_pSidebar = gfx_TextureCache::Get()->Load("skins\\textures\\garage\\sidebar.tga", -1);
    hud_Resources* resources = hud_Resources::Get();
    m_pText = new TextObject(resources->GarageFont(), kWhite, 100, 0.0f, 0.0f);
    m_pText->SetSpacing(1.0f);
    // The panel text uses the Jig font in region 2 and the garage font elsewhere.
    m_pPanelText = new TextObject(g_Region == 2 ? resources->JigFont() : resources->GarageFont(), kWhite, 100, 0.0f, 0.0f);
  }
  // In region 2, locked rows are drawn white instead of red.
  if (g_Region == 2) m_Red = kWhite;
  // The first selectable row.
  while (g_GarageRows[m_SelectedRow].tile == -1) ++m_SelectedRow;
  // Published before the camera is made, so the input handlers reach this screen from here on.
  g_GarageScreen = this;
  if (m_pHost != nullptr) {
    // The host makes the camera for this screen. The screen then owns it: it is added to the
    // camera manager here and removed and deleted in the destructor.
    m_pCamera = m_pHost->MakeCamera(this);
    if (m_pCamera != nullptr) cam_Manager::Get()->Add(m_pCamera);
  }
}

// Releases the textures and detail pictures, the slot array, the camera and both text objects, and
// deletes the host. The screen owns the host it was constructed with.
garage_Screen::~garage_Screen() {
  if (m_Open) {
    // A screen that goes while open hands the input back.
    evt_EventSystem::Get()->SetDefaultHandlers();
  }
  if (m_pLogos != nullptr) gfx_TextureCache::Get()->Release(m_pLogos);
  if (m_pSidebar != nullptr) gfx_TextureCache::Get()->Release(m_pSidebar);
  ReleaseDetails();
  delete[] m_pSlots;
  // Cleared only while still pointing here, so a newer screen stays reachable.
  if (g_GarageScreen == this) g_GarageScreen = nullptr;
  if (m_pCamera != nullptr) {
    cam_Manager::Get()->Remove(m_pCamera);
    delete m_pCamera;
  }
  delete m_pPanelText;
  delete m_pText;
  delete m_pHost;
}

// Deletes nothing. It also clears every row lock; Open sets the locks on tiles 20 and 21 again.
void garage_Screen::ForgetMachine() {
  g_GarageScreen = nullptr;
  s_SequencePosition = 0;
  // The hidden menu the pad sequence unlocks lasts until the machine is switched off.
  g_HiddenMenuEnabled = 0;
  for (garage_SetupRow& row : g_GarageRows) row.locked = 0;
}

// Releases both stems of eight pictures each and nulls every slot. Calling it twice is harmless,
// and OpenTile can reload into empty slots.
void garage_Screen::ReleaseDetails() {
  for (auto& stem : m_pDetail) {
    for (gfx_Texture*& picture : stem) {
      if (picture != nullptr) gfx_TextureCache::Get()->Release(picture);
      picture = nullptr;
    }
  }
}

// ---- Open, close, run -----------------------------------------------------------------------

void garage_Screen::InstallHandlers() {
  // With controller 0 set to 1, the pad slot ignores events and the wheel slot forwards them to
  // OnWheel0; otherwise the reverse. The first five slots keep the system handlers, so quit, frame
  // time, console, mouse and joystick events still work inside the garage.
  const int wheel = g_Options.controller[0] == 1;
  const evt_Handler table[9] = {evt_OnQuit,   evt_OnFrameTime,       evt_OnConsoleKey,          evt_OnMouse, evt_OnJoystick,
                                wheel ? &Ignore : &OnPad0, &Ignore, wheel ? &OnWheel0 : &Ignore, &Ignore};
  evt_EventSystem::Get()->SetHandlers(table);
}

void garage_Screen::Open() {
  // Opening twice does nothing the second time.
  if (m_Open) return;
  m_CloseCountdown = 0;
  m_BackHeld[0] = m_BackHeld[1] = 0;
  m_Open = 1;
  // Without a host only the flags change. Input, HUD mode and camera stay as they were, and Run
  // closes the screen after its first pass.
  if (m_pHost == nullptr) return;
  inp_PadManager::Get()->ResetAll();
  inp_WheelManager::Get()->ResetAll();
  InstallHandlers();
  // Saved so Close can restore it.
  m_SavedHudMode = hud_DisplayMode::Get()->Mode();
  hud_DisplayMode::Get()->SetMode(hud_DisplayMode::kHide);
  // Pushes the race camera so Close's PopCamera returns to it.
  cam_Manager::Get()->PushCamera(0);
  if (m_pCamera != nullptr) cam_Manager::Get()->Select(m_pCamera);
  const int kind = SessionKindOf(m_pHost);
  if (kind == kSessionRace || kind == kSessionTest) snd_Interface::Get()->SetGarageActive(1);
  // A button held while the garage opens is no fresh press.
  for (auto& device : m_Hold) {
    // A count of 1 makes Fresh false until the button is released, because a release zeroes the
    // count in DispatchButtons.
    for (int& count : device) count = 1;
  }
  // Tiles 20 and 21 are locked when the race has 101 or more laps: 100 laps unlocks them, 101
  // locks them.
  garage_LockRowsByTile(20, m_pHost->RaceLaps() >= 101 ? 1 : 0);
  garage_LockRowsByTile(21, m_pHost->RaceLaps() >= 101 ? 1 : 0);
}

void garage_Screen::Close() {
  if (!m_Open) return;
  // With the keep-setup flag set, the car's set-up is stored on close. BindCar applies it again on
  // the next bind, except in test sessions.
  if (g_GarageKeepSetup && m_pHost != nullptr && m_CarBound) {
    ReadSetup(g_GarageStoredSetup);
    g_GarageHasStoredSetup = 1;
  }
  m_Open = 0;
  if (m_pHost == nullptr) return;
  evt_EventSystem::Get()->SetDefaultHandlers();
  const int kind = SessionKindOf(m_pHost);
  if (kind == kSessionRace || kind == kSessionTest) snd_Interface::Get()->SetGarageActive(0);
  cam_Manager::Get()->PopCamera();
  // A test session leaves the HUD in the hidden mode Open set.
  if (kind != kSessionTest) hud_DisplayMode::Get()->SetMode(m_SavedHudMode);
  // Stamped last, as the closing step that follows the button press.
  m_pHost->StampLastPause();
}

void garage_Screen::Run() {
  Open();
  if (m_pHost != nullptr && m_pHost->Fader() != nullptr) m_pHost->Fader()->FadeIn();
  while (m_Open) {
    evt_EventQueue* queue = evt_EventQueue::Get();
    // A GUI layer that went since the last frame (a fader's sink) put the defaults back:
    // the garage's table is in force again before this frame's events are handed on.
    if (m_pHost != nullptr) InstallHandlers();
    // Dispatch runs the installed handlers, which reach OnPadEvent and OnWheelEvent through
    // g_GarageScreen.
    evt_EventSystem::Get()->Poll(queue);
    evt_EventSystem::Get()->Dispatch(queue);
    con_Console::Get()->Execute();
    cam_Manager::Get()->Update(0.0f);
    cam_Manager::Get()->RenderFrame();
    snd_Interface::Get()->Flush();
    // A session that ends (the program's quit) ends the garage too.
    if (sys_Application::Get() != nullptr && sys_Application::Get()->Quit() != 0) Close();
    // Without a host nothing draws the screen and nothing counts its countdown down.
    if (m_pHost == nullptr) Close();
  }
  // The countdown stays non-zero after the loop ends. OnAccept ignores accept until the next Open
  // sets it back to 0.
  m_CloseCountdown = kCloseFrames;
}

// ---- The car --------------------------------------------------------------------------------

void garage_Screen::BindCar() {
  // There is no car to edit without a host or a car, so the fatal error screen is raised.
  if (m_pHost == nullptr || !m_pHost->HasCar()) FatalErrorScreen("No player actor found for garage");
  m_CarBound = 1;
  const garage_CarSetup car = m_pHost->CarSetup();
  // Front plus rear brakes, or 0 when either pointer is null; handed to the tile formatters
  // through TileContext.
  m_BrakeSum = car.brakesFront != nullptr && car.brakesRear != nullptr ? *car.brakesFront + *car.brakesRear : 0.0f;
  // The stored set-up is re-applied only outside test sessions.
  if (SessionKindOf(m_pHost) != kSessionTest && g_GarageKeepSetup && g_GarageHasStoredSetup) {
    ApplySetup(g_GarageStoredSetup);
  }
  // The slot buffer collects the current track's set-up as the garage found it, unless
  // it has been changed or saved already.
  const int track = m_pHost->SelectedTrack();
  // Status 2 marks a changed or saved record and is not overwritten. Status 1 marks a record
  // captured at bind time. A track index outside the table is skipped.
  if (track >= 0 && track < garage_SlotHeader::kTracks && m_SlotBuffer.header.status[track] != 2) {
    m_SlotBuffer.header.status[track] = 1;
    ReadSetup(m_SlotBuffer.records[track]);
  }
}

garage_TileContext garage_Screen::TileContext() {
  garage_TileContext c;
  // Without a host, the context keeps its default values.
  if (m_pHost == nullptr) return c;
  c.car = m_pHost->CarSetup();
  c.brakeSum = m_BrakeSum;
  c.raceLaps = m_pHost->RaceLaps();
  c.fuelPerLap = m_pHost->FuelPerLap();
  c.language = g_Options.language;
  c.host = m_pHost;
  return c;
}

void garage_Screen::ReadSetup(garage_SetupRecord& out) {
  if (m_pHost != nullptr) garage_ReadCarSetup(m_pHost->CarSetup(), out);
}

// Writes the record into the car first, so the fuel, tyre and sound messages that follow carry the
// new values.
void garage_Screen::ApplySetup(const garage_SetupRecord& record) {
  if (m_pHost == nullptr) return;
  const garage_CarSetup car = m_pHost->CarSetup();
  garage_WriteCarSetup(car, record);
  m_pHost->SendFuelSetting();
  m_pHost->SetDryCompound(car.tyreCompound != nullptr ? *car.tyreCompound : 0);
  m_pHost->SetWetTyres(car.tyreChoice != nullptr ? *car.tyreChoice : 0);
  m_pHost->SendSetupToSound();
}

void garage_Screen::OpenTile(int tile) {
  // Out-of-range tiles are ignored entirely.
  if (tile < 0 || tile >= garage_kTileCount) return;
  // Reopening the same tile keeps its selected value and loaded pictures; only the active flag,
  // pulse and picture fade restart.
  if (tile != m_CurrentTile) {
    m_CurrentTile = tile;
    m_SelectedValue = 0;
    ReleaseDetails();
    const garage_TileInfo& info = g_GarageTiles[tile];
    // A tile with an empty first stem loads no pictures, and Sprite skips the null slots.
    if (m_pHost != nullptr && info.stemA[0] != '\0') {
      for (int i = 0; i < 8; ++i) {
        char name[96];
        // snprintf cuts a name longer than 95 characters.
        std::snprintf(name, sizeof(name), "skins\\textures\\garage\\%s%i.tga", info.stemA, i);
        m_pDetail[0][i] = gfx_TextureCache::Get()->Load(name, -1);
        std::snprintf(name, sizeof(name), "skins\\textures\\garage\\%s%i.tga", info.stemB, i);
        m_pDetail[1][i] = gfx_TextureCache::Get()->Load(name, -1);
      }
    }
  }
  m_TileActive = 0;
  // DrawTile adds 8 a frame and wraps past 255 back to -255, so 255 - |pulse| rises from 0 to 255
  // and falls again, a cycle of about 64 frames.
  m_Pulse = -255;
  m_PictureFade = 0.0f;
}

// ---- The frame ------------------------------------------------------------------------------

void garage_Screen::Draw() { Update(1); }

// Draw calls this with paint 1. With 0 the state, fade and countdown logic runs without drawing.
void garage_Screen::Update(int paint) {
  if (!m_Open || m_pHost == nullptr) {
    // A screen without a host still closes at the end of its countdown.
    if (m_Open && m_CloseCountdown > 0 && --m_CloseCountdown == 0) Close();
    return;
  }
  if (paint) gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(0));
  ++m_Frames;
  InstallHandlers();
  // A finished fade completes its transition: state 1 becomes 2 with input on the tile values, and
  // state 3 becomes 0.
  if (m_State == 1 && m_Blend <= 0.0f) {
    m_InputMode = 2;
    m_State = 2;
  } else if (m_State == 3 && m_Blend <= 0.0f) {
    m_State = 0;
  }
  // The car is bound on the first frame the screen is open with a host.
  if (!m_CarBound) BindCar();
  // Fading states lower the blend by 0.04 to 0. Example: accepting a row moves the blend from 1 to
  // 0 in 25 frames, then state 2 raises it back.
  if (m_State == 1 || m_State == 3) m_Blend = m_Blend - kFadeStep < 0.0f ? 0.0f : m_Blend - kFadeStep;
  // OpenTile clears this flag; the tile becomes editable once its fade-in has begun.
  if (m_State == 2 || m_State == 3) m_TileActive = 1;
  if (paint) {
    // Clears the whole 512 by 512 screen to black before anything else is drawn.
    gfx_Draw::Get()->FillRect(kBlack, 0.0f, 0.0f, 512.0f, 512.0f);
    DrawHeader();
    if (m_State == 0 || m_State == 1) {
      DrawSideMenu();
      DrawSetupList();
    } else if (m_State == 2 || m_State == 3) {
      DrawTile();
    }
  }
  // Card states run even with paint 0 so their logic keeps going.
  if (m_State >= 4) UpdateCard(paint);
  if (paint) gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(1));
  if (m_State == 0 || m_State == 2) m_Blend = m_Blend + kFadeStep > 1.0f ? 1.0f : m_Blend + kFadeStep;
  // Accepting side item 0 sets kCloseFrames, so the garage closes that many frames later.
  if (m_CloseCountdown > 0 && --m_CloseCountdown == 0) Close();
}

// Flushes before and after, so each string draws with its own alignment and colour.
void garage_Screen::Text(int x, int y, int align, unsigned colour, const char* text) {
  gfx_RenderQueue::Flush();
  m_pText->Clear();
  m_pText->SetAlignment(align);
  m_pText->SetColour(colour);
  m_pText->SetPen(static_cast<float>(x), static_cast<float>(y));
  m_pText->SetText(text);
  m_pText->Draw(0.0f, 0.0f, nullptr);
  m_pText->Clear();
  gfx_RenderQueue::Flush();
}

void garage_Screen::TextId(int x, int y, int align, unsigned colour, int id) {
  gfx_RenderQueue::Flush();
  m_pText->Clear();
  m_pText->SetAlignment(align);
  m_pText->SetColour(colour);
  m_pText->SetPen(static_cast<float>(x), static_cast<float>(y));
  // The second argument is true only in region 2.
  m_pText->SetTextId(id, g_Region == 2);
  m_pText->Draw(0.0f, 0.0f, nullptr);
  m_pText->Clear();
  gfx_RenderQueue::Flush();
}

void garage_Screen::Sprite(gfx_Texture* texture, int x, int y, int w, int h, int u0, int v0, int u1, int v1,
                           unsigned colour) {
  // Missing textures are skipped, which lets a host-less or picture-less tile draw nothing.
  if (texture == nullptr) return;
  gfx_RenderQueue::SetTexture(texture);
  gfx_Draw::Get()->SpriteColour(x, y, w, h, colour, static_cast<float>(u0), static_cast<float>(v0),
                                static_cast<float>(u1), static_cast<float>(v1));
}

void garage_Screen::DrawHeader() {
  Sprite(m_pLogos, 102, 410, 103, 27, 0, 0, 102, 27, kWhite);
  Sprite(m_pLogos, 306, 410, 103, 27, 0, 28, 102, 54, kWhite);
  const int kind = SessionKindOf(m_pHost);
  // The clock is shown only for session kinds 1 to 6.
  if (kind >= 1 && kind <= 6) {
    // Whole hours are dropped. Example: 3725000 ms % 3600000 = 125000, shown as "02:05".
    const int ms = m_pHost->SessionTimeMs() % 3600000;
    char clock[16];
    std::snprintf(clock, sizeof(clock), "%02d:%02d", ms / 60000, ms / 1000 % 60);
    Text(423, 414, 0, kAmber, clock);
  }
  if (g_HiddenMenuEnabled) Text(64, 392, 0, kBlue, "CHEAT ACTIVATED!!!");
}

// Draws up to nine rows from the scroll position down and nine above it, shifted by the scroll's
// fraction. Example: scroll 3.5 gives c 3, f 0.5, t 9; -9 is odd, so d is -10. Row 3 then sits at
// y 202 and row 2 at y 184.
void garage_Screen::DrawSetupList() {
  const int c = static_cast<int>(m_Scroll);
  const float f = m_Scroll - static_cast<float>(c);
  const int t = static_cast<int>(f * 18.0f);
  // The largest even number not above -t.
  int d = -t;
  if (d % 2 != 0) d -= 1;
  // Heading rows with title -1 are skipped but still take their 18-pixel slot.
  for (int i = 0; i < 9 && c + i < garage_kEndRow; ++i) {
    if (g_GarageRows[c + i].title != -1) DrawSetupRow(c + i, 212 + d + 18 * i);
  }
  for (int k = 0; k < 9 && c - 1 - k >= 0; ++k) {
    if (g_GarageRows[c - 1 - k].title != -1) DrawSetupRow(c - 1 - k, 194 + d - 18 * k);
  }
  // The scroll eases 20% of the way to the selected row each frame and snaps once within 0.25.
  // Example: selected 5 and scroll 3 give 3.4 next frame.
  const float gap = static_cast<float>(m_SelectedRow) - m_Scroll;
  if (std::fabs(gap) > 0.25f) {
    m_Scroll += gap * 0.2f;
  } else {
    m_Scroll = static_cast<float>(m_SelectedRow);
  }
}

void garage_Screen::DrawSetupRow(int index, int y) {
  const garage_SetupRow& row = g_GarageRows[index];
  // Rows with a value are indented to 102; the others start at 33.
  float x = row.hasValue == 1 ? 102.0f : 33.0f;
  float valueX = 417.0f;
  float fy = static_cast<float>(y);
  unsigned colour;
  // Locked rows win and are red (white in region 2), then headings are white. The selected row in
  // list input goes from amber to green and slides to the tile title's place (33, 68) and value x
  // 479 as the blend falls. All other rows are grey.
  if (row.locked) {
    colour = Alpha(m_Red, m_Blend);
  } else if (row.tile == -1) {
    colour = Alpha(kWhite, m_Blend);
  } else if (index == m_SelectedRow && m_InputMode == 1) {
    colour = Mix(kAmber, kGreen, m_Blend);
    fy = fy * m_Blend + 68.0f * (1.0f - m_Blend);
    x = x * m_Blend + 33.0f * (1.0f - m_Blend);
    valueX = 417.0f * m_Blend + 479.0f * (1.0f - m_Blend);
  } else {
    colour = Alpha(kGrey, m_Blend);
  }
  TextId(static_cast<int>(x), static_cast<int>(fy), 0, colour, row.title);
  // Values are formatted only after BindCar, once the host's car is known.
  if (row.formatter != nullptr && m_CarBound) {
    char text[128];
    float fraction = 0.0f;
    row.formatter(TileContext(), text, sizeof(text), 0, &fraction);
    Text(static_cast<int>(valueX), static_cast<int>(fy), 2, colour, text);
  }
}

void garage_Screen::DrawSideMenu() {
  const int kind = SessionKindOf(m_pHost);
  // An item is amber only while input is on the side menu.
  auto itemColour = [&](int item) { return Alpha(m_InputMode == 0 && m_SideChoice == item ? kAmber : kWhite, m_Blend); };
  if (kind == kSessionRace || kind == kSessionTest) {
    Sprite(m_pSidebar, 450, 100, 42, 44, 1, 17, 42, 60, itemColour(0));
  } else {
    Sprite(m_pSidebar, 450, 100, 32, 49, 52, 73, 84, 122, itemColour(0));
  }
  // Text 409 in a test session, 410 otherwise.
  TextId(468, 146, 1, itemColour(0), kind == kSessionTest ? 409 : 410);
  Sprite(m_pSidebar, 452, 184, 30, 42, 50, 8, 80, 50, itemColour(1));
  TextId(468, 234, 1, itemColour(1), 8);
  Sprite(m_pSidebar, 452, 284, 30, 42, 94, 8, 124, 50, itemColour(2));
  TextId(468, 334, 1, itemColour(2), 485);
  TextId(468, 39, 1, Alpha(kLightBlue, m_Blend), 401);
  TextId(468, 58, 1, Alpha(kLightBlue, m_Blend), 402);
}

void garage_Screen::DrawTile() {
  // Rises by 0.02 a frame, so pictures reach full brightness after 50 frames.
  m_PictureFade = m_PictureFade + 0.02f > 1.0f ? 1.0f : m_PictureFade + 0.02f;
  m_Pulse += 8;
  if (m_Pulse > 255) m_Pulse = -255;
  // The overlay's grey follows the pulse scaled by the picture fade, and the background's grey
  // follows the fade alone. Both start at alpha 128, scaled again by the blend.
  const unsigned overlay =
      Alpha(Grey(static_cast<int>(static_cast<float>(255 - std::abs(m_Pulse)) * m_PictureFade), 128), m_Blend);
  const unsigned background = Alpha(Grey(static_cast<int>(m_PictureFade * 255.0f), 128), m_Blend);
  const int tile = m_CurrentTile;
  // Fades and pulse still advance for an out-of-range tile, but nothing is drawn.
  if (tile < 0 || tile >= garage_kTileCount) return;
  const garage_TileInfo& info = g_GarageTiles[tile];
  const garage_TileContext context = TileContext();
  int y0 = 48;
  // Tiles 4 and 5 draw the two tyre options instead of a value list, and the pictures keep y0 48.
  if (tile == 4 || tile == 5) {
    DrawTyreChoice();
  } else {
    int n = info.valueCount;
    // A gear box of 7 shows 8 lines; any other gear count shows that many lines. The stops tile
    // shows one line per stop.
    if (tile == 6) n = context.car.GearCount() == 7 ? 8 : context.car.GearCount();
    if (tile == 21) n = context.car.Stops();
    // Centres the value list and the pictures above it. Example: 4 lines give (420 - 72 - 256) x
    // 0.33 = 30.36, so y0 is 30 and the first line is at 2 x 30 + 256 = 316.
    y0 = static_cast<int>(static_cast<float>(420 - 18 * n - 256) * 0.33f);
    const int first = tile == 6 ? 2 * y0 + 238 : 2 * y0 + 256;
    // At most eight lines, matching the eight value slots. Values with index -1 or no formatter
    // leave a gap.
    for (int i = 0; i < n && i < 8; ++i) {
      const garage_TileValue& value = info.values[i];
      if (value.index == -1 || value.formatter == nullptr) continue;
      char text[128];
      float fraction = 0.0f;
      value.formatter(context, text, sizeof(text), value.index, &fraction);
      DrawTileValue(i, first, text, fraction);
    }
    // The stops tile's pictures stay at 48 whatever its line count.
    if (tile == 21) y0 = 48;
  }
  for (int r = 0; r < 2; ++r) {
    for (int u = 0; u < 4; ++u) {
      const int i = u + 4 * r;
      // Tile 7 mirrors the pictures: columns are reversed and u runs from 128 to 0.
      const int x = tile == 7 ? 128 * (3 - u) : 128 * u;
      const int mu0 = tile == 7 ? 128 : 0, mu1 = tile == 7 ? 0 : 128;
      // Stem A is the steady background, and stem B pulses over it.
      Sprite(m_pDetail[0][i], x, y0 + 128 * r, 128, 128, mu0, 0, mu1, 128, background);
      Sprite(m_pDetail[1][i], x, y0 + 128 * r, 128, 128, mu0, 0, mu1, 128, overlay);
    }
  }
  TextId(33, 68, 0, kGreen, info.title);
  // The selected row's value is shown at the right of the tile's title.
  const garage_SetupRow& row = g_GarageRows[m_SelectedRow];
  if (row.formatter != nullptr) {
    char text[128];
    float fraction = 0.0f;
    row.formatter(context, text, sizeof(text), 0, &fraction);
    Text(479, 68, 2, kGreen, text);
  }
}

void garage_Screen::DrawTileValue(int line, int firstY, const char* text, float fraction) {
  const int y = firstY + 18 * line;
  unsigned textColour, gaugeColour;
  char shown[140];
  // Only the selected line while input is on the tile gets the arrows and amber text. Its gauge is
  // brighter once the tile is active.
  if (line == m_SelectedValue && m_InputMode == 2) {
    textColour = Alpha(kAmber, m_Blend);
    std::snprintf(shown, sizeof(shown), "> %s", text);
    Text(400, y - 2, 0, textColour, "<");
    gaugeColour = Alpha(m_TileActive ? kGaugeActive : kGauge, m_Blend);
  } else {
    textColour = Alpha(kGrey, m_Blend);
    std::snprintf(shown, sizeof(shown), "%s", text);
    gaugeColour = Alpha(kGauge, m_Blend);
  }
  Text(120, y - 2, 2, textColour, shown);
  if (m_CurrentTile == 7) {
    TextId(140, y - 29, 0, Alpha(kWhite, m_Blend), 334);
    TextId(388, y - 29, 2, Alpha(kWhite, m_Blend), 335);
  }
  Sprite(m_pLogos, 140, y + 4, 128, 6, 0, 59, 128, 65, Alpha(kWhite, m_Blend));
  Sprite(m_pLogos, 259, y + 4, 128, 6, 0, 59, 128, 65, Alpha(kWhite, m_Blend));
  if (m_CurrentTile == 7) {
    // Tile 7 draws a single marker at 138 + 240 x fraction instead of a bar. Example: 0.5 puts it
    // at 258.
    Sprite(m_pLogos, 138 + static_cast<int>(fraction * 240.0f), y, 10, 15, 0, 82, 10, 97, gaugeColour);
    return;
  }
  // The bar is a cap of up to 8 pixels, a middle strip of up to 232 pixels and an end piece for
  // the rest. Example: 0.8 gives 200, so cap 8 and middle 192. 1.0 gives 250, so cap 8, middle 232
  // and end 10.
  const int length = static_cast<int>(fraction * 250.0f);
  if (length <= 0) return;
  if (length < 8) {
    Sprite(m_pLogos, 137, y, length, 14, 0, 66, 8, 80, gaugeColour);
    return;
  }
  Sprite(m_pLogos, 137, y, 8, 14, 0, 66, 8, 80, gaugeColour);
  const int middle = length - 8;
  if (middle < 232) {
    Sprite(m_pLogos, 145, y, middle, 14, 8, 66, 18, 80, gaugeColour);
  } else {
    Sprite(m_pLogos, 145, y, 232, 14, 8, 66, 18, 80, gaugeColour);
    Sprite(m_pLogos, 377, y, middle - 232, 14, 19, 66, 27, 80, gaugeColour);
  }
}

void garage_Screen::DrawTyreChoice() {
  const int tile = m_CurrentTile;
  const garage_CarSetup car = m_pHost->CarSetup();
  // Tile 4 reads the dry compound and tile 5 the wet choice. A missing word gives -1, so neither
  // option is marked.
  const int* word = tile == 4 ? car.tyreCompound : car.tyreChoice;
  const int current = word != nullptr ? *word : -1;
  for (int i = 0; i < 2; ++i) {
    const int id = tile == 4 ? (i == 0 ? 398 : 397) : (i == 0 ? 400 : 399);
    const int x = 196 + 120 * i;
    if (i == current) {
      char name[96], text[104];
      garage_TextOf(id, name, sizeof(name));
      std::snprintf(text, sizeof(text), "> %s <", name);
      // White once the tile is active, amber while it is still fading in.
      Text(x, 351, 1, m_TileActive ? kWhite : kAmber, text);
    } else {
      TextId(x, 351, 1, kGrey, id);
    }
  }
}

// ---- Input ----------------------------------------------------------------------------------

int garage_Screen::Fresh() const { return m_Current >= 0 && m_Hold[m_Current >> 8][m_Current & 0xFF] == 0; }

// True on the first frame of a press (count 0), then every fourth frame from count 16. A held
// button acts at counts 0, 16, 20, 24 and so on.
int garage_Screen::Repeat() const {
  if (m_Current < 0) return 0;
  const int n = m_Hold[m_Current >> 8][m_Current & 0xFF];
  return n == 0 || (n >= 16 && n % 4 == 0);
}

// True on the first frame, then every frame from count 16.
int garage_Screen::FastRepeat() const {
  if (m_Current < 0) return 0;
  const int n = m_Hold[m_Current >> 8][m_Current & 0xFF];
  return n == 0 || n >= 16;
}

void garage_Screen::OnPadEvent(int device, evt_Event* event) {
  // A button counts as held when its bit is clear in the word.
  const unsigned word = static_cast<evt_PadEvent*>(event)->Buttons();
  auto held = [&](unsigned bits) { return (word & bits) != bits ? 1 : 0; };
  // In region 2 the fifth slot takes either of two bits; the wheel mapping below does the same.
  const int buttons[kButtons] = {held(0x0010), held(0x0040), held(0x0080), held(0x0020),
                                 g_Region == 2 ? (held(0x4000) | held(0x2000)) : held(0x4000),
                                 held(0x1000), held(0x0400), held(0x0100), held(0x0800), held(0x0200)};
  DispatchButtons(device, buttons);
}

void garage_Screen::OnWheelEvent(int device, evt_Event* event) {
  const u8* d = static_cast<evt_WheelEvent*>(event)->m_Data;
  // Bytes 12 to 15 of the wheel packet form the button word, lowest byte first.
  const unsigned word = static_cast<unsigned>(d[12]) | static_cast<unsigned>(d[13]) << 8 |
                        static_cast<unsigned>(d[14]) << 16 | static_cast<unsigned>(d[15]) << 24;
  const int hat = d[9];
  auto any = [&](unsigned bits) { return (word & bits) != 0 ? 1 : 0; };
  // The first four slots also fire on hat values 0, 4, 6 and 2. Unlike the pad, a set bit means
  // held.
  const int buttons[kButtons] = {any(0x4) || hat == 0,  any(0x10) || hat == 4,
                                 any(0x1) || hat == 6,  any(0x2) || hat == 2,
                                 any(g_Region == 2 ? 0x40020u : 0x10020u),
                                 any(0x80008),          any(0x400000),
                                 any(0x1000000),        any(0x800000),
                                 any(0x2000000)};
  DispatchButtons(device, buttons);
}

// Each button in turn: a release zeroes its count. A held button calls its handler and increments
// the count unless the handler cleared m_Acted, so a press made during a fade stays fresh for when
// the fade ends.
void garage_Screen::DispatchButtons(int device, const int held[kButtons]) {
  if (device < 0 || device >= kDevices) return;
  static const int kOrder[] = {kUp, kDown, kLeft, kRight, kSeq1, kSeq2, kSeq3, kSeq4, kAccept};
  for (int b : kOrder) {
    if (!held[b]) {
      m_Hold[device][b] = 0;
      continue;
    }
    // The device goes in the upper bits and the button in the low byte. Fresh, Repeat and
    // FastRepeat decode this pair to find the hold count.
    m_Current = device << 8 | b;
    m_Acted = 1;
    switch (b) {
      case kUp:
        OnUp();
        break;
      case kDown:
        OnDown();
        break;
      case kLeft:
        OnLeft();
        break;
      case kRight:
        OnRight();
        break;
      case kAccept:
        OnAccept();
        break;
      default:
        // The four sequence buttons give the characters '1' to '4'.
        OnSequenceButton('1' + (b - kSeq1));
        break;
    }
    if (m_Acted) ++m_Hold[device][b];
  }
  // Back acts on release: holding only sets the flag, and the release calls OnBack once.
  if (held[kBack]) {
    m_BackHeld[device] = 1;
  } else if (m_BackHeld[device]) {
    m_Current = device << 8 | kBack;
    OnBack();
    m_BackHeld[device] = 0;
  }
  // Outside dispatch Fresh, Repeat and FastRepeat see -1 and return 0.
  m_Current = -1;
}

// Highest selectable index, matching DrawTile's line count. Example: 7 gears give index 7 (eight
// lines), 6 gears give 5, and 3 stops give 2.
int garage_Screen::HighestValue() const {
  if (m_CurrentTile < 0 || m_CurrentTile >= garage_kTileCount || m_pHost == nullptr) return 0;
  const garage_CarSetup car = m_pHost->CarSetup();
  if (m_CurrentTile == 6) return car.GearCount() == 7 ? 7 : car.GearCount() - 1;
  if (m_CurrentTile == 21) return car.Stops() - 1;
  return g_GarageTiles[m_CurrentTile].valueCount - 1;
}

void garage_Screen::OnUp() {
  // During a fade the press is refused and its count is not advanced.
  if (m_State == 1 || m_State == 3) {
    m_Acted = 0;
    return;
  }
  if (m_InputMode >= 3) {
    CardUp();
    return;
  }
  // Movement repeats at Repeat's pace while the button is held.
  if (!Repeat()) return;
  if (m_InputMode == 0) {
    if (m_SideChoice > 0) --m_SideChoice;
    Play(kMoveSound);
  } else if (m_InputMode == 1 && m_State == 0) {
    do {
      --m_SelectedRow;
      // Wraps to the last row and keeps moving past heading rows.
      if (m_SelectedRow < 0) m_SelectedRow = garage_kEndRow - 1;
      Play(kMoveSound);
    } while (g_GarageRows[m_SelectedRow].tile == -1);
  } else if (m_InputMode == 2) {
    const garage_TileInfo& info = g_GarageTiles[m_CurrentTile];
    int v = m_SelectedValue;
    // Steps up to the nearest earlier value that has a formatter. If there is none, the selection
    // stays put and no sound plays.
    while (v > 0) {
      --v;
      if (info.values[v].formatter != nullptr) break;
    }
    if (v != m_SelectedValue && info.values[v].formatter != nullptr) {
      m_SelectedValue = v;
      Play(kMoveSound);
    }
  }
}

void garage_Screen::OnDown() {
  if (m_State == 1 || m_State == 3) {
    m_Acted = 0;
    return;
  }
  if (m_InputMode >= 3) {
    CardDown();
    return;
  }
  if (!Repeat()) return;
  if (m_InputMode == 0) {
    if (m_SideChoice < 2) ++m_SideChoice;
    Play(kMoveSound);
  } else if (m_InputMode == 1 && m_State == 0) {
    do {
      ++m_SelectedRow;
      if (m_SelectedRow >= garage_kEndRow) m_SelectedRow = 0;
    } while (g_GarageRows[m_SelectedRow].tile == -1);
    Play(kMoveSound);
  } else if (m_InputMode == 2) {
    const garage_TileInfo& info = g_GarageTiles[m_CurrentTile];
    const int top = HighestValue();
    int v = m_SelectedValue;
    while (v < top) {
      ++v;
      if (info.values[v].formatter != nullptr) break;
    }
    // The search stops at HighestValue, so values beyond the car's gears or stops are never
    // selected.
    if (v != m_SelectedValue && v <= top && info.values[v].formatter != nullptr) {
      m_SelectedValue = v;
      Play(kMoveSound);
    }
  }
}

void garage_Screen::OnLeft() {
  if (m_State == 1 || m_State == 3) {
    m_Acted = 0;
    return;
  }
  if (m_InputMode >= 3) {
    CardLeftRight(-1);
    return;
  }
  // Left moves from the side menu to the list, and only while state 0 shows them.
  if (m_InputMode == 0 && m_State == 0) {
    m_InputMode = 1;
    Play(kMoveSound);
  } else if (m_InputMode == 2 && m_TileActive && FastRepeat()) {
    const garage_TileValue& value = g_GarageTiles[m_CurrentTile].values[m_SelectedValue];
    if (value.stepper != nullptr) value.stepper(TileContext(), value.index, -1);
    MarkTrackChanged();
  }
}

void garage_Screen::OnRight() {
  if (!m_Open || m_State == 1 || m_State == 3) {
    m_Acted = 0;
    return;
  }
  if (m_InputMode >= 3) {
    CardLeftRight(1);
  } else if (m_InputMode == 1) {
    m_InputMode = 0;
    Play(kMoveSound);
  } else if (m_InputMode == 2 && m_TileActive && FastRepeat()) {
    const garage_TileValue& value = g_GarageTiles[m_CurrentTile].values[m_SelectedValue];
    if (value.stepper != nullptr) value.stepper(TileContext(), value.index, 1);
    MarkTrackChanged();
  }
}

void garage_Screen::OnAccept() {
  // Accept is refused during fades and while a close is pending.
  if (!m_Open || m_State == 1 || m_State == 3 || m_CloseCountdown > 0) {
    m_Acted = 0;
    return;
  }
  // Accept needs a fresh press; holding the button does not repeat it.
  if (!Fresh()) return;
  if (m_InputMode >= 3) {
    CardAccept();
  } else if (m_InputMode == 0) {
    if (m_SideChoice == 0) {
      // Item 0 starts the close countdown. Items 1 and 2 start the card flow with 1 and 0.
      m_CloseCountdown = kCloseFrames;
    } else if (m_pHost != nullptr) {
      StartCardFlow(m_SideChoice == 1 ? 1 : 0);
    }
    Play(kAcceptSound);
  } else if (m_InputMode == 1) {
    const garage_SetupRow& row = g_GarageRows[m_SelectedRow];
    // Needs the list to be more than half faded in and the row to be unlocked.
    if (m_Blend <= 0.5f || row.locked) return;
    // The default row applies the default set-up at once, without opening a tile or playing the
    // accept sound.
    if (row.tile == garage_kDefaultTile) {
      ApplySetup(g_GarageDefaultSetup);
      return;
    }
    Play(kAcceptSound);
    m_State = 1;
    OpenTile(row.tile);
    // Snapshots the set-up before editing, so LeaveTile(0) can put it back when Back is pressed.
    ReadSetup(g_GarageStoredSetup);
  } else if (m_InputMode == 2) {
    LeaveTile(1);
  }
}

// keep 0 restores the snapshot taken when the tile opened. The pit-plan tile is normalised and the
// fuel tile resent either way. Only a kept edit is sent to sound and plays the accept sound.
void garage_Screen::LeaveTile(int keep) {
  m_State = 3;
  if (!keep) ApplySetup(g_GarageStoredSetup);
  const garage_TileContext context = TileContext();
  if (m_CurrentTile == 20) garage_NormalisePitPlan(context);
  if (m_CurrentTile == 22) m_pHost->SendFuelSetting();
  m_InputMode = 1;
  if (keep) {
    m_pHost->SendSetupToSound();
    Play(kAcceptSound);
  }
}

void garage_Screen::OnBack() {
  if (!m_Open) return;
  // Back discards the tile's edits in state 2 and goes to the card flow in states 4 and above. In
  // the list, the side menu and the fades it does nothing.
  if (m_State == 2) {
    LeaveTile(0);
  } else if (m_State >= 4) {
    CardBack();
  }
}

void garage_Screen::OnSequenceButton(int key) {
  // Each press counts once unless the button is held 16 frames or more.
  if (!Repeat()) return;
  // The flag makes DrawHeader show its banner; only ForgetMachine clears it.
  if (garage_MatchPadSequence(key)) g_HiddenMenuEnabled = 1;
}
