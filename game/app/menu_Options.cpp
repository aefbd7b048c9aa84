/*
 * Four pause-time option menus share one loop in menu_OptionMenu. It refreshes the row texts, runs
 * the list dialog, and calls the chosen row's action, repeating until the back row or an
 * out-of-range result. Each menu has a static row table and a static text array; the constructor
 * copies the table's texts into the array, and the list menu shows that array. Row actions are
 * plain functions that take only the application, so the pausing player and the two-player flag
 * live in file statics set by menu_Options' constructor and read by FindPlayerCar, FlipAid and
 * Refresh. Every toggle writes g_Options at once.
 */
#include "game/app/menu_Options.h"

#include "core/system/Options.h"
#include "game/app/game_Application.h"
#include "game/client/cl_GameClient.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/sv_ReplayRecorder.h"
#include "server/race/sv_Simulator.h"
#include "server/race/vantrasv_Server.h"
#include "soundclient/snd_Interface.h"
#include "tv/camera/cam_PlayerView.h"
#include "tv/director/tv_Director.h"

namespace {

// Text of row 0 in every table, the only kLeave row.
constexpr int kBack = 91;

// The pausing player of the options menu, and whether the race counts two players.
int s_OptionsPlayer = 0;
// Set by each menu_Options construction, so the latest menu's player wins for all the static
// actions.
int s_OptionsTwoPlayer = 0;

// g_Options' aid words by player: anti-lock brakes, anti-wheelspin, automatic gears.
constexpr int kAbsWord[2] = {0, 1};
constexpr int kWheelspinWord[2] = {2, 3};
// One word for both players. Refresh writes it only in a one-player race.
constexpr int kCornerSignWord = 4;
constexpr int kAutomaticWord[2] = {5, 6};

// Row order fixes the indices Refresh and Open use: 1 anti-lock, 2 anti-wheelspin, 3 automatic, 4
// corner sign, 5 speed unit. Each row's starting text is its off or zero-state text, for example
// 253 rather than 252.
const menu_ActionRow kOptionsRows[6] = {
    {kBack, menu_ActionRow::kLeave, nullptr, nullptr},
    {253, menu_ActionRow::kAction, nullptr, &menu_Options::ToggleAbs},
    {255, menu_ActionRow::kAction, nullptr, &menu_Options::ToggleAntiWheelspin},
    {263, menu_ActionRow::kAction, nullptr, &menu_Options::ToggleAutomaticGears},
    {257, menu_ActionRow::kAction, nullptr, &menu_Options::ToggleCornerSign},
    {6, menu_ActionRow::kAction, nullptr, &menu_Options::ToggleSpeedUnit},
};
// The list menu keeps this pointer, so the array must outlive the menu. All menu_Options instances
// share it.
int s_OptionsTexts[6];

// 160 and 158 are the texts Refresh shows when commentary and radio are not 1.
const menu_ActionRow kSoundRows[3] = {
    {kBack, menu_ActionRow::kLeave, nullptr, nullptr},
    {160, menu_ActionRow::kAction, nullptr, &menu_SoundOptions::ToggleCommentary},
    {158, menu_ActionRow::kAction, nullptr, &menu_SoundOptions::ToggleRadio},
};
int s_SoundTexts[3];

// Starts with the music-off text 162 and track 0's text 163.
const menu_ActionRow kSoundAltRows[3] = {
    {kBack, menu_ActionRow::kLeave, nullptr, nullptr},
    {162, menu_ActionRow::kAction, nullptr, &menu_SoundOptionsAlt::ToggleMusic},
    {163, menu_ActionRow::kAction, nullptr, &menu_SoundOptionsAlt::NextTrack},
};
int s_SoundAltTexts[3];

// 110 is the text Refresh shows when auto-switch is off or there is no director.
const menu_ActionRow kDirectorRows[2] = {
    {kBack, menu_ActionRow::kLeave, nullptr, nullptr},
    {110, menu_ActionRow::kAction, nullptr, &menu_DirectorOptions::ToggleAutoSwitch},
};
int s_DirectorTexts[2];

// The item array starts as a copy of the rows' texts.
int* CopyTexts(const menu_ActionRow* rows, int count, int* texts) {
  for (int i = 0; i < count; ++i) texts[i] = rows[i].text;
  // Returning the array lets the constructor fill it inside the base-class initializer, before
  // menu_ListMenu receives it.
  return texts;
}

const race_GrandPrix* ServerRace(game_Application* context) {
  // Null when there is no application or server. It is also null when the server's race state
  // holds no grand prix.
  vantrasv_Server* server = context != nullptr ? context->Server() : nullptr;
  return server != nullptr ? server->RaceState().grandPrix : nullptr;
}

cam_PlayerView* PlayerCamera(game_Application* context) {
  cl_GameClient* client = context != nullptr ? context->Client() : nullptr;
  return client != nullptr ? client->PlayerCamera() : nullptr;
}

// Refresh copies car and camera state back into g_Options only when this is true.
int OnePlayer() { return s_OptionsTwoPlayer == 0; }

// Flips one aid of the pausing player's car, stores it for the player and drops the
// instant-replay recording (it was recorded with the old aids).
void FlipAid(game_Application* context, int which) {
  // With no car for the pausing player, nothing changes, not even g_Options.
  vantrasv_CarDynamics* car = menu_Options::FindPlayerCar(context);
  if (car == nullptr) return;
  // All three are read because SetAids sets them together, and only one is flipped.
  int abs = car->Abs(), wheelspin = car->AntiWheelspin(), automatic = car->Automatic();
  // Any nonzero player uses the second word. For example, ABS for player 0 is aids[0] and for
  // player 1 is aids[1]. Unlike Refresh, this writes g_Options in a two-player race too.
  const int p = s_OptionsPlayer != 0 ? 1 : 0;
  switch (which) {
    case 0:
      abs ^= 1;
      g_Options.aids[kAbsWord[p]] = abs;
      break;
    case 1:
      wheelspin ^= 1;
      g_Options.aids[kWheelspinWord[p]] = wheelspin;
      break;
    default:
      automatic ^= 1;
      g_Options.aids[kAutomaticWord[p]] = automatic;
      break;
  }
  car->SetAids(abs, wheelspin, automatic);
  sv_ReplayRecorder::Get()->Restart();
}

}  // namespace

// ---- The shared loop ----------------------------------------------------------------------

menu_OptionMenu::menu_OptionMenu(game_Application* context, int title, const menu_ActionRow* rows, int count,
                                 int* texts)
    : menu_ListMenu(title, CopyTexts(rows, count, texts), count, 0, 0, 0, 0, 1),
      m_pContext(context),
      m_pRows(rows),
      m_pTexts(texts) {}

// Keeps the menu's text array and the displayed item in step.
void menu_OptionMenu::SetRowText(int i, int text) {
  m_pTexts[i] = text;
  SetItemText(i, text);
}

int menu_OptionMenu::Run() {
  for (;;) {
    // Called before every dialog run, so the texts show the state left by the last action.
    Refresh();
    const int chosen = menu_ListMenu::Run();
    // A session that ends while the menu is up leaves it without a choice.
    if (chosen < 0 || chosen >= m_Count) break;
    const menu_ActionRow& row = m_pRows[chosen];
    if (row.kind == menu_ActionRow::kLeave) break;
    // An action row with no function does nothing, and the loop goes on.
    if (row.kind == menu_ActionRow::kAction && row.action != nullptr) row.action(m_pContext);
    SetResult(-1);
  }
  // Returns 0 whether the back row or a session end left the loop.
  return 0;
}

// ---- Driving aids, corner sign, speed unit ------------------------------------------------

menu_Options::menu_Options(game_Application* context, int twoPlayer, int player)
    : menu_OptionMenu(context, 248, kOptionsRows, 6, s_OptionsTexts) {
  // player is stored as given. FindPlayerCar compares the full value, while the aid words only
  // test it for nonzero.
  s_OptionsPlayer = player;
  s_OptionsTwoPlayer = twoPlayer;
}

const int* menu_Options::Texts() { return s_OptionsTexts; }

vantrasv_CarDynamics* menu_Options::FindPlayerCar(game_Application* context) {
  vantrasv_Server* server = context != nullptr ? context->Server() : nullptr;
  if (server == nullptr) return nullptr;
  for (vantrasv_CarDynamics* car : server->Simulator().Cars()) {
    // Skips null entries and cars with a negative controller. The first match in list order wins.
    if (car != nullptr && car->Controller() >= 0 && car->PlayerIndex() == s_OptionsPlayer) return car;
  }
  return nullptr;
}

void menu_Options::Refresh() {
  const int p = s_OptionsPlayer != 0 ? 1 : 0;
  // Without a player car the three aid rows keep their previous texts. Example: anti-lock on shows
  // 252, off shows 253.
  if (vantrasv_CarDynamics* car = FindPlayerCar(m_pContext)) {
    const int abs = car->Abs() != 0, wheelspin = car->AntiWheelspin() != 0, automatic = car->Automatic() != 0;
    m_pTexts[1] = abs ? 252 : 253;
    m_pTexts[2] = wheelspin ? 254 : 255;
    m_pTexts[3] = automatic ? 262 : 263;
    // In a two-player race the car's state is not copied into g_Options.
    if (OnePlayer()) {
      g_Options.aids[kAbsWord[p]] = abs;
      g_Options.aids[kWheelspinWord[p]] = wheelspin;
      g_Options.aids[kAutomaticWord[p]] = automatic;
    }
  }
  // The speed unit is read from g_Options, not from the car.
  m_pTexts[5] = g_Options.speedUnit != 0 ? 5 : 6;
  if (cam_PlayerView* camera = PlayerCamera(m_pContext)) {
    const int on = camera->IsCornerSignEnabled(0) != 0;
    m_pTexts[4] = on ? 256 : 257;
    if (OnePlayer()) g_Options.aids[kCornerSignWord] = on;
  }
  // Row 0, the back row, is never rewritten.
  for (int i = 1; i <= 5; ++i) SetRowText(i, m_pTexts[i]);
}

void menu_Options::Open(gui_DialogLayer* layer) {
  menu_ListMenu::Open(layer);
  const race_GrandPrix* race = ServerRace(m_pContext);
  const int timeAttack = race != nullptr && race_GrandPrix::IsTimeAttack(race->kind);
  // With no race, timeAttack is 0, so the skill rule applies. Rows 1, 2 and 4 are disabled, while
  // automatic gears and speed unit stay usable.
  if (!timeAttack && g_Options.skillLevel >= 2) {
    SetItemEnabled(1, 0);
    SetItemEnabled(2, 0);
    SetItemEnabled(4, 0);
  }
  cl_GameClient* client = m_pContext != nullptr ? m_pContext->Client() : nullptr;
  // Two or more controlled cars disable the corner sign row regardless of skill level.
  if (client != nullptr && client->ControlledIds().size() >= 2) SetItemEnabled(4, 0);
}

void menu_Options::ToggleAbs(game_Application* context) { FlipAid(context, 0); }
void menu_Options::ToggleAntiWheelspin(game_Application* context) { FlipAid(context, 1); }
void menu_Options::ToggleAutomaticGears(game_Application* context) { FlipAid(context, 2); }

void menu_Options::ToggleCornerSign(game_Application* context) {
  // Only camera view 0 changes here. The g_Options word follows at the next Refresh, and only in a
  // one-player race.
  if (cam_PlayerView* camera = PlayerCamera(context)) camera->SetCornerSignEnabled(0, camera->IsCornerSignEnabled(0) ? 0 : 1);
}

// Any nonzero unit becomes 0, and 0 becomes 1.
void menu_Options::ToggleSpeedUnit(game_Application*) { g_Options.speedUnit = g_Options.speedUnit == 0 ? 1 : 0; }

// ---- Commentary and radio -----------------------------------------------------------------

menu_SoundOptions::menu_SoundOptions(game_Application* context)
    : menu_OptionMenu(context, 151, kSoundRows, 3, s_SoundTexts) {}

const int* menu_SoundOptions::Texts() { return s_SoundTexts; }

void menu_SoundOptions::Refresh() {
  // The on texts appear only for exactly 1. Any other value shows the off text and is toggled to
  // 1.
  SetRowText(1, g_Options.commentary == 1 ? 159 : 160);
  SetRowText(2, g_Options.teamRadio == 1 ? 157 : 158);
}

void menu_SoundOptions::Open(gui_DialogLayer* layer) {
  menu_ListMenu::Open(layer);
  const race_GrandPrix* race = ServerRace(m_pContext);
  // The radio row is disabled for game types 0, 5 and 7.
  if (race != nullptr && (race->gameType == 0 || race->gameType == 5 || race->gameType == 7)) SetItemEnabled(2, 0);
}

void menu_SoundOptions::ToggleCommentary(game_Application*) {
  const int on = g_Options.commentary == 1 ? 0 : 1;
  snd_Interface::Get()->SetCommentaryEnabled(on);
  g_Options.commentary = on;
}

void menu_SoundOptions::ToggleRadio(game_Application*) {
  const int on = g_Options.teamRadio == 1 ? 0 : 1;
  snd_Interface::Get()->SetRadioEnabled(on);
  g_Options.teamRadio = on;
}

// ---- Music --------------------------------------------------------------------------------

menu_SoundOptionsAlt::menu_SoundOptionsAlt(game_Application* context)
    : menu_OptionMenu(context, 151, kSoundAltRows, 3, s_SoundAltTexts) {}

const int* menu_SoundOptionsAlt::Texts() { return s_SoundAltTexts; }

void menu_SoundOptionsAlt::Refresh() {
  SetRowText(1, g_Options.music != 0 ? 161 : 162);
  // Each track has its own text id: track 0 shows 163 and track 7 shows 170.
  SetRowText(2, 163 + g_Options.musicTrack);
}

void menu_SoundOptionsAlt::Open(gui_DialogLayer* layer) {
  menu_ListMenu::Open(layer);
  // Refresh does not change this, so turning music on inside the menu leaves the row as Open set
  // it.
  if (g_Options.music == 0) SetItemEnabled(2, 0);
}

void menu_SoundOptionsAlt::ToggleMusic(game_Application*) {
  // A music word other than 0 or 1 is left unchanged.
  if (g_Options.music == 1) {
    g_Options.music = 0;
    snd_Interface::Get()->SetMusicOn(0);
  } else if (g_Options.music == 0) {
    g_Options.music = 1;
    snd_Interface::Get()->SetMusicOn(1);
  }
}

void menu_SoundOptionsAlt::NextTrack(game_Application*) {
  // A track word outside 0..7 (an options file from elsewhere) starts again at 0.
  const int index = g_Options.musicTrack >= 0 && g_Options.musicTrack < 8 ? g_Options.musicTrack : -1;
  // Cycles 0..7: track 3 becomes 4, track 7 becomes 0, and an out-of-range 9 becomes 0.
  g_Options.musicTrack = (index + 1) % 8;
  // The sound interface takes the track one-based, so track 0 is sent as 1.
  snd_Interface::Get()->SelectMusicTrack(g_Options.musicTrack + 1);
}

// ---- The TV director ----------------------------------------------------------------------

menu_DirectorOptions::menu_DirectorOptions(game_Application* context)
    : menu_OptionMenu(context, 108, kDirectorRows, 2, s_DirectorTexts),
      m_pDirector(context != nullptr && context->Client() != nullptr ? context->Client()->TvDirector() : nullptr) {}

const int* menu_DirectorOptions::Texts() { return s_DirectorTexts; }

void menu_DirectorOptions::Refresh() {
  // Uses the director cached at construction. Without one, the row shows the off text 110.
  SetRowText(1, m_pDirector != nullptr && m_pDirector->GetAutoSwitch() ? 109 : 110);
}

void menu_DirectorOptions::ToggleAutoSwitch(game_Application* context) {
  // Static, so it finds the director again through the application rather than through the cached
  // pointer.
  cl_GameClient* client = context != nullptr ? context->Client() : nullptr;
  tv_Director* director = client != nullptr ? client->TvDirector() : nullptr;
  if (director != nullptr) director->SetAutoSwitch(director->GetAutoSwitch() ? 0 : 1);
}
