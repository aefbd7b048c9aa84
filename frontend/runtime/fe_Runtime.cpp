#include "frontend/runtime/fe_Runtime.h"

#include <cstdio>
#include <cstring>

#include "core/files/cd_File.h"
#include "core/input/evt_EventQueue.h"
#include "core/input/evt_EventSystem.h"
#include "core/input/inp_PadManager.h"
#include "core/input/inp_WheelManager.h"
#include "core/system/FatalErrorScreen.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/system/sys_LoaderQueue.h"
#include "frontend/card/mc_Manager.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Draw.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/gadget/fe_TexturePack.h"
#include "frontend/helpers/fe_Helpers.h"
#include "frontend/helpers/fe_Prompts.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/screens/fe_ScreenMain.h"
#include "frontend/screens/fe_ScreenGallery.h"
#include "frontend/screens/fe_ScreenPopup.h"
#include "frontend/screens/fe_StartUpScreens.h"
#include "platform/pad/PadWait.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/device/gfx_LoadingScreen.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/texture/TextureManager.h"
#include "soundclient/snd_Interface.h"

fe_ScreenHandler g_ScreenHandler = nullptr;
fe_Gadget* g_ScreenRoot = nullptr;
fe_Gadget* g_FadeRoot = nullptr;
int g_FadeFrame = 0;
u32 g_FeButtons = 0;
u32 g_FePrevButtons = 0;
int g_FeRunning = 0;
int g_FeReload = 0;
int g_FeFirstVisit = 1;
int g_AttractFrames = kFeAttractFrames;
int g_AttractCounter = kFeAttractFrames;
int g_FeReturnWord = 0;

namespace {

// The logical controls behind each bit of the mask: the pad's, and the two wheel
// models' (17 and 18).
constexpr int kPadControl[16] = {11, 13, 10, 12, 4, 7, 5, 6, 15, 36, 36, 14, 0, 3, 1, 2};
constexpr int kWheel17Control[16] = {12, 12, 12, 12, 3, 12, 5, 12, 12, 12, 12, 5, 2, 1, 4, 0};
constexpr int kWheel18Control[16] = {7, 9, 6, 8, 2, 1, 0, 3, 5, 24, 24, 4, 16, 18, 20, 22};

void TickStep() { fe_Tick(); }

}  // namespace

bool fe_AcceptPressed() {
  return fe_Pressed(FE_BUTTON_CROSS) || (g_Region == 2 && fe_Pressed(FE_BUTTON_CIRCLE));
}

u32 fe_ButtonMask() {
  inp_PadManager* pads = inp_PadManager::Get();
  inp_WheelManager* wheels = inp_WheelManager::Get();
  const int wheelType = wheels->IsPresent(0) ? wheels->DeviceType(0) : 0;
  const int* wheelControl = wheelType == 17 ? kWheel17Control : wheelType == 18 ? kWheel18Control : nullptr;
  u32 mask = 0;
  for (int bit = 0; bit < 16; ++bit) {
    if (pads->Value(0, kPadControl[bit]) == 1.0f || (wheelControl && wheels->Value(0, wheelControl[bit]) == 1.0f))
      mask |= 1u << bit;
  }
  // The front end waits for a person wherever it reads its buttons; a run that nobody
  // can answer (headless, with nothing left to come from its input script and no
  // journal replaying) is stopped by the host rather than waiting for ever
  // (platform/pad/PadWait.h). A pad or wheel in port 0 does not answer by itself: one
  // that an input script plugged in stands still once the script's cues have run out.
  if (!evt_EventSystem::Get()->Replaying()) host_AwaitPadPress();
  return mask;
}

void fe_ReadPad() {
  g_FePrevButtons = g_FeButtons;
  g_FeButtons = fe_ButtonMask();
  if (g_FeButtons != g_FePrevButtons) g_AttractCounter = g_AttractFrames;
}

int fe_ControllerConnected() {
  inp_PadManager* pads = inp_PadManager::Get();
  return (pads->Device(0) && pads->IsConnected(0)) || inp_WheelManager::Get()->IsPresent(0);
}

void fe_WaitLoader() { sys_LoaderQueue::Get().WaitIdle(); }

void fe_InstallInputHandlers() { evt_EventSystem::Get()->SetDefaultHandlers(); }

void fe_Frame(void (*step)()) {
  evt_EventQueue* queue = evt_EventQueue::Get();
  evt_EventSystem::Get()->Poll(queue);
  evt_EventSystem::Get()->Dispatch(queue);
  RenderDevice_BeginFrame();
  gfx_RenderQueue::SelectViewport(0);
  // Every front-end primitive keeps the frame buffer's alpha as it is.
  fe_DrawSetDepthTest(false);
  step();
  RenderDevice_EndFrame(1, 1);
}

namespace {
fe_Gadget* s_StepPage = nullptr;
}  // namespace

fe_Gadget* fe_StepPage() { return s_StepPage; }

void fe_ScreenStep(fe_Gadget* page) {
  s_StepPage = page;
  fe_Frame([] { fe_SendMessage(s_StepPage, FE_MSG_DRAW, 0, 0); });
  s_StepPage = nullptr;
}

void fe_SetScreen(fe_ScreenHandler handler, fe_Gadget* root) {
  g_ScreenHandler = handler;
  g_ScreenRoot = root;
  if (handler) handler(1);
}

namespace {

void RunHandler(bool mainMenu);
void DrawPages(bool backdrop);

// Steps 3 to 6 of a frame, shared by both ticks: the screen's handler, then the
// backdrop (tick only), the fading root and the current root.
void RunHandlerAndDraw(bool backdrop) {
  RunHandler(backdrop);
  DrawPages(backdrop);
}

// A change of root cross-fades from the old one.
void NoteRootChange(fe_Gadget* root) {
  if (g_ScreenRoot == root) return;
  g_FadeRoot = root;
  g_FadeFrame = 0;
  fe_SendMessage(root, FE_MSG_SET_DEPTH, 0);
  fe_SendMessage(g_ScreenRoot, FE_MSG_SET_DEPTH, 0);
}

// The screen's handler, then (in the front end's own tick) the main menu's update; a
// choice taken on the ring changes the screen there.
void RunHandler(bool mainMenu) {
  if (g_ScreenHandler) {
    const fe_ScreenHandler handler = g_ScreenHandler;
    fe_Gadget* root = g_ScreenRoot;
    handler(0);
    if (g_ScreenHandler != handler) g_FePrevButtons = g_FeButtons;
    NoteRootChange(root);
  }
  if (mainMenu) {
    fe_Gadget* root = g_ScreenRoot;
    fe_UpdateMainMenu();
    NoteRootChange(root);
  }
}

void DrawPages(bool backdrop) {
  if (backdrop) {
    // The backdrop first and the noise over it; while a gallery picture is open the
    // noise first and the backdrop over it.
    // mend: the order did not follow the picture viewer's word.
    if (g_GalleryWord != 0) {
      fe_SendMessage(g_PageBackdrop, FE_MSG_DRAW, 0, 0);
      fe_SendMessage(g_PageNoiseMaster, FE_MSG_DRAW, 0, g_FadeFrame);
    } else {
      fe_SendMessage(g_PageNoiseMaster, FE_MSG_DRAW, 0, g_FadeFrame);
      fe_SendMessage(g_PageBackdrop, FE_MSG_DRAW, 0, 0);
    }
  }
  if (g_FadeRoot) fe_SendMessage(g_FadeRoot, FE_MSG_DRAW, 1, g_FadeFrame);
  if (g_FadeFrame < kFeFadeFrames) {
    ++g_FadeFrame;
    fe_SendMessage(g_ScreenRoot, FE_MSG_DRAW, 2, g_FadeFrame);
  } else {
    g_FadeRoot = nullptr;
    fe_SendMessage(g_ScreenRoot, FE_MSG_DRAW, 0, 0);
  }
  // The main menu's ring over the screen, where its fade-out goes on after a choice.
  if (backdrop) fe_DrawMainRing();
}

}  // namespace

void fe_Tick() {
  g_FadeRoot = nullptr;
  // While the main menu's ring moves the buttons keep the last read.
  if (fe_MainMenuAtRest()) fe_ReadPad();
  RunHandlerAndDraw(true);
  fe_UpdatePrompts();
}

void fe_TickWithPad() {
  g_FadeRoot = nullptr;
  g_FePrevButtons = g_FeButtons;
  g_FeButtons = fe_ButtonMask();
  RunHandlerAndDraw(false);
  fe_UpdatePrompts();
}

void fe_MessageBox(const char16_t* line1, const char16_t* line2, const char16_t* line3, int kind, int port,
                   int font) {
  fe_OpenPopup(line1, line2, line3, kind, port, font);
}

int fe_RunMessageBox(const char16_t* line1, const char16_t* line2, const char16_t* line3, int font) {
  g_ScreenHandler = nullptr;
  fe_MessageBox(line1, line2, line3, 1, -1, font);
  while (g_ScreenHandler) fe_Frame(TickStep);
  return 0;
}

void fe_PlaySound(int effect) { snd_Interface::Get()->PlayFrontEndNow(effect); }
void fe_SetCommentaryLanguage(int language) { snd_Interface::Get()->SetLanguage(language); }
void fe_StartMusic(int on) { snd_Interface::Get()->StartMusic(on, 0); }
void fe_SetMusicVolume(int percent) { snd_Interface::Get()->SetMusicVolume(percent); }
void fe_SetMasterVolume(int percent) { snd_Interface::Get()->SetMasterVolume(percent); }
void fe_SetEffectsVolume(int percent) { snd_Interface::Get()->SetEffectsVolume(percent); }

void fe_ApplyVolumes() {
  fe_SetMasterVolume(g_Options.masterVolume);
  fe_SetEffectsVolume(g_Options.effectsVolume);
  fe_SetMusicVolume(g_Options.musicVolume);
}

void fe_LoadingPhaseName(char* out, int size) {
  static const char* const kModes[6] = {"spec", "ta", "test", "race", "race", "qr"};
  static const char* const kSessions[7] = {"prac", "prac", "prac", "prac", "qual", "prac", "race"};
  const int track = g_TrackIndex >= 0 && g_TrackIndex < kFrontEndTracks ? g_TrackIndex : 0;
  const char* mode = g_GameMode >= 0 && g_GameMode < 6 ? kModes[g_GameMode] : "spec";
  int n = std::snprintf(out, static_cast<std::size_t>(size), "%.8s_%s", g_TrackNames[track], mode);
  if ((g_GameMode == 3 || g_GameMode == 4) && g_WeekendSession >= 0 && g_WeekendSession <= 6 && n < size)
    n += std::snprintf(out + n, static_cast<std::size_t>(size - n), "_%s", kSessions[g_WeekendSession]);
  if (g_GameMode == 5 && n < size) std::snprintf(out + n, static_cast<std::size_t>(size - n), "_%d", g_NumPlayers);
}

void fe_ShowLoadingScreen() {
  fe_Gadget* page = fe_NewPressStartPage();
  fe_WaitLoader();
  for (int i = 0; i < 30; ++i) fe_ScreenStep(page);
  char phase[64];
  fe_LoadingPhaseName(phase, sizeof phase);
  LoadingScreen_BeginPhase(0, 282, 512, 4, 0x60606060, phase);
  fe_SendMessage(page, FE_MSG_DESTROY);
  fe_ReleasePages();
  fe_FreeFonts();
  fe_UnloadTexturePack();
  fe_SyncGraphics();
  TextureManager_ResetVram(1);
}

void fe_ShowReloadScreen() {
  fe_ResetTextureMemory();
  FEGFont::Init();
  fe_Gadget* page = fe_NewPressStartPage();
  fe_WaitLoader();
  for (int i = 0; i < 30; ++i) fe_ScreenStep(page);
  LoadingScreen_BeginPhase(0, 282, 512, 4, 0x60606060, "reload");
  fe_SendMessage(page, FE_MSG_DESTROY);
}

int fe_Run() {
  snd_Interface::Get()->BeginMovie();
  if (g_FeReload) fe_ShowReloadScreen();
  fe_LoadTexturePack();
  fe_InstallInputHandlers();
  inp_PadManager::Get()->SetVibration(1);
  inp_WheelManager::Get()->SetForcePause(1);
  const char* failed = nullptr;
  // mend: a page that could not be built made the front end return at once, and the
  // game flow went on to race on whatever settings were left; the fatal error screen
  // now names what failed.
  if (!fe_BuildPages(&failed)) FatalErrorScreen("Front end: %s could not be built", failed);
  fe_WaitLoader();
  g_FeRunning = 1;
  fe_ReadPad();
  fe_ReadPad();
  fe_SyncGraphics();
  for (int port = 0; port < mc_Manager::kPorts; ++port) mc_Manager::Cancel(port);
  g_FeReload = 1;
  g_DemoRace = 0;
  bool attract = false;
  if (g_FeFirstVisit) {
    fe_RunPressStart();
    if (g_AttractCounter > 0) {
      g_FeFirstVisit = 0;
    } else {
      g_DemoRace = 1;
      g_FeRunning = 0;
      LoadingScreen_Start();
      attract = true;
    }
  } else {
    g_AttractCounter = g_AttractFrames;
  }
  if (!attract) {
    snd_Interface::Get()->EndMovie();
    mc_Manager::LoadIcon();
    fe_ApplyVolumes();
    fe_StartMusic(1);
    while (g_FeRunning) {
      fe_Frame(TickStep);
      if (g_FeReturnWord == 1) {
        // The gallery asked for the credits.
        g_FeReturnWord = 0;
        fe_PlayCredits();
      }
      if (g_ScreenRoot == g_PageMain) {
        if (--g_AttractCounter <= 0) {
          fe_SetScreen(nullptr, g_ScreenRoot);
          g_FeRunning = 0;
          g_DemoRace = 1;
        }
      } else {
        g_AttractCounter = g_AttractFrames;
      }
    }
    fe_StartMusic(0);
    fe_ApplyVolumes();
    fe_FadeOut(fe_Tick);
    mc_Manager::FreeIcon();
    for (int i = 0; i < 2; ++i) {
      RenderDevice_BeginFrame();
      RenderDevice_EndFrame(1, 1);
    }
    Scene_FlushFreeList();
    LoadingScreen_Start();
    cd_RequestSettle();
  }
  fe_ShowLoadingScreen();
  return 1;
}

void fe_ForgetRuntime() {
  g_ScreenHandler = nullptr;
  g_ScreenRoot = nullptr;
  g_FadeRoot = nullptr;
  g_FadeFrame = 0;
  g_FeButtons = g_FePrevButtons = 0;
  g_FeRunning = 0;
  g_FeReload = 0;
  g_FeFirstVisit = 1;
  g_AttractFrames = kFeAttractFrames;
  g_AttractCounter = kFeAttractFrames;
  g_DemoRace = 0;
  g_FeReturnWord = 0;
}
