// The front end's main loop and its screen mechanism.
//
// The game flow calls fe_Run every time the player is to choose something: at start-up
// after the boot screens, and after every race. fe_Run builds all front-end pages, runs
// one front-end frame per display frame until a screen hands over (or the player has
// been idle on the main menu for 3600 frames: the attract race), then fades out, shows
// the loading page, frees the front end's pages, fonts and textures and returns.
//
// Every screen is a root gadget and a handler, int handler(int entering): called with 1
// once when it becomes current and with 0 every frame after. Switching to a new root
// cross-fades: the old root is drawn fading out in the frame of the change, the new one
// fades in over 101 frames.
//
// The hand-over: a screen that starts a game writes the race settings
// (core/system/FrontEndSettings.h), clears g_FeRunning and calls fe_SetScreen(null, MAIN
// page); the frame finishes and the loop ends.
#pragma once

#include "platform/ee/eetypes.h"

struct fe_Gadget;
class FEGFont;

using fe_ScreenHandler = int (*)(int entering);

extern fe_ScreenHandler g_ScreenHandler;
extern fe_Gadget* g_ScreenRoot;
extern fe_Gadget* g_FadeRoot;
extern int g_FadeFrame;
// This frame's and the previous frame's buttons (fe_ReadPad); a press is a bit set in
// g_FeButtons and clear in g_FePrevButtons.
extern u32 g_FeButtons;
extern u32 g_FePrevButtons;
extern int g_FeRunning;
extern int g_FeReload;
extern int g_FeFirstVisit;
extern int g_AttractCounter;
extern int g_DemoRace;
extern int g_FeReturnWord;

inline constexpr int kFeFadeFrames = 101;
inline constexpr int kFeAttractFrames = 3600;
// The idle frames before the attract race: kFeAttractFrames (one minute at 60 frames a
// second); tests shorten it.
extern int g_AttractFrames;

// The button bits (the console's standard pad layout).
enum : u32 {
  FE_BUTTON_L2 = 0x0001,
  FE_BUTTON_R2 = 0x0002,
  FE_BUTTON_L1 = 0x0004,
  FE_BUTTON_R1 = 0x0008,
  FE_BUTTON_TRIANGLE = 0x0010,
  FE_BUTTON_CIRCLE = 0x0020,
  FE_BUTTON_CROSS = 0x0040,
  FE_BUTTON_SQUARE = 0x0080,
  FE_BUTTON_SELECT = 0x0100,
  FE_BUTTON_L3 = 0x0200,
  FE_BUTTON_R3 = 0x0400,
  FE_BUTTON_START = 0x0800,
  FE_BUTTON_UP = 0x1000,
  FE_BUTTON_RIGHT = 0x2000,
  FE_BUTTON_DOWN = 0x4000,
  FE_BUTTON_LEFT = 0x8000,
};

// A button pressed this frame.
inline bool fe_Pressed(u32 button) { return (g_FeButtons & button) && !(g_FePrevButtons & button); }
// The accept button of a region: cross (in region 2 circle as well).
bool fe_AcceptPressed();

// Runs the front end: 1 after the hand-over or the attract time-out. A page that cannot
// be built stops on the fatal error screen naming it.
int fe_Run();
void fe_SetScreen(fe_ScreenHandler handler, fe_Gadget* root);
// One front-end frame of the current screen, and the start-up loops' variant.
void fe_Tick();
void fe_TickWithPad();
// Moves g_FeButtons to g_FePrevButtons, reads the new mask from the pad in port 0 and
// the wheel in slot 0, and restarts the attract count when the buttons changed.
void fe_ReadPad();
// The button mask the pad and wheel give now.
u32 fe_ButtonMask();
// One frame that shows a single page with mode 0.
void fe_ScreenStep(fe_Gadget* page);
// The page that the frame of fe_ScreenStep in progress shows (null between them): what
// a start-up page's loop is showing, for the host's observers.
fe_Gadget* fe_StepPage();
// One frame around a step: input events, frame begin, viewport 0, the front end's
// pixel test, the step, frame end.
void fe_Frame(void (*step)());
// Installs the event system's standard nine handlers.
void fe_InstallInputHandlers();
// Whether a pad in port 0 or a wheel is connected.
int fe_ControllerConnected();
// Waits until the loader queue is idle.
void fe_WaitLoader();

// The message box over the current screen: three 16-bit lines, kind 0 yes/no or 1 OK,
// the card port whose card the pop-up also follows (-1 none), the font slot (-1: the
// main font). The pop-up's answer is g_PopupAnswer once it has closed (1 = yes).
void fe_MessageBox(const char16_t* line1, const char16_t* line2, const char16_t* line3, int kind, int port, int font);
// Opens an OK box and runs front-end frames until it has closed; 0.
int fe_RunMessageBox(const char16_t* line1, const char16_t* line2, const char16_t* line3, int font);

// Sound: each one synchronous call of the sound interface.
void fe_PlaySound(int effect);
void fe_SetCommentaryLanguage(int language);
void fe_StartMusic(int on);
void fe_SetMusicVolume(int percent);
void fe_SetMasterVolume(int percent);
void fe_SetEffectsVolume(int percent);
// The options' master, effects and music volumes, in this order.
void fe_ApplyVolumes();

// The loading pages between the front end and the game.
void fe_ShowLoadingScreen();
void fe_ShowReloadScreen();
// The loading phase's name of the chosen game: the track's short name, "_", the mode's
// name, and the session or the players (melbourn_race_qual, monza_qr_2, spa_ta).
void fe_LoadingPhaseName(char* out, int size);

// host: a fresh machine's front end starts with its words' first values again.
void fe_ForgetRuntime();
