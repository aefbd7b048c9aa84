// The pause loop's garage action and the developer command that works the garage
// without a player at the pad.
#include <cstdio>
#include <cstdlib>

#include "core/console/con_Refusals.h"
#include "core/console/con_Console.h"
#include "core/input/evt_EventQueue.h"
#include "core/input/evt_EventSystem.h"
#include "core/system/sys_FrameTimer.h"
#include "frontend/card/mc_Manager.h"
#include "game/app/game_Application.h"
#include "game/client/cl_GameClient.h"
#include "game/client/cl_GarageHost.h"
#include "hud/display/hud_DisplayMode.h"
#include "hud/garage/garage_Screen.h"
#include "hud/hud_Fader.h"
#include "render/camera/cam_Camera.h"
#include "render/camera/cam_Manager.h"
#include "soundclient/snd_Interface.h"

namespace {

// One frame of the garage as its modal loop runs it.
void GarageFrame() {
  evt_EventQueue* queue = evt_EventQueue::Get();
  evt_EventSystem::Get()->Poll(queue);
  evt_EventSystem::Get()->Dispatch(queue);
  con_Console::Get()->Execute();
  cam_Manager::Get()->Update(0.0f);
  cam_Manager::Get()->RenderFrame();
  snd_Interface::Get()->Flush();
}

// A press and release of one garage button on pad port 0, then a frame.
void Press(garage_Screen* screen, int button) {
  int held[garage_Screen::kButtons] = {};
  held[button] = 1;
  screen->DispatchButtons(0, held);
  const int none[garage_Screen::kButtons] = {};
  screen->DispatchButtons(0, none);
  GarageFrame();
}

// Frames until the state is reached (at most limit frames).
void WaitState(garage_Screen* screen, int state, int limit) {
  for (int i = 0; i < limit && screen->IsOpen() && screen->State() != state; ++i) GarageFrame();
}

// The value's text and its gauge fraction.
void ValueText(garage_Screen* screen, const garage_TileValue& value, char* text, int size) {
  float fraction = 0.0f;
  char shown[96];
  shown[0] = '\0';
  if (value.formatter != nullptr) value.formatter(screen->TileContext(), shown, sizeof(shown), value.index, &fraction);
  std::snprintf(text, static_cast<size_t>(size), "%s (%.3f)", shown, static_cast<double>(fraction));
}

// Frames until the card flow rests on the list page or a message (bounded).
void WaitCardFlow(garage_Screen* screen) {
  for (int i = 0; i < 6000 && screen->IsOpen(); ++i) {
    const int state = screen->State();
    if (state == 0 || state == 9 || state == 4 || state == 5 || state == 7 || state == 8) return;
    GarageFrame();
  }
}

// From the side menu: the load (1) or save (2) item, port 1, the slot list read, the
// slot chosen, the confirmation answered yes (and an unformatted card formatted on a
// save), then frames until the flow is back. Prints how it ended.
void CardTransfer(garage_Screen* screen, int item, int slot) {
  Press(screen, garage_Screen::kRight);
  while (screen->SideChoice() < item) Press(screen, garage_Screen::kDown);
  while (screen->SideChoice() > item) Press(screen, garage_Screen::kUp);
  Press(screen, garage_Screen::kAccept);
  Press(screen, garage_Screen::kUp);
  Press(screen, garage_Screen::kAccept);
  if (screen->State() == 8) {
    Press(screen, garage_Screen::kUp);
    Press(screen, garage_Screen::kAccept);
    for (int i = 0; i < 6000 && screen->State() != 5 && screen->State() != 9; ++i) GarageFrame();
  }
  // Every slot's header read, and the quarter second in which an empty slot is not taken.
  for (int i = 0; i < 3000 && screen->State() == 5; ++i) {
    const garage_Screen::SlotEntry* slots = screen->Slots();
    if (i >= 16 && slots != nullptr && slots[0].headerRead && slots[1].headerRead && slots[2].headerRead) break;
    GarageFrame();
  }
  for (int j = 0; j < slot && screen->State() == 5; ++j) Press(screen, garage_Screen::kDown);
  if (screen->State() == 5) Press(screen, garage_Screen::kAccept);
  if (screen->State() == 7) {
    Press(screen, garage_Screen::kUp);
    Press(screen, garage_Screen::kAccept);
  }
  WaitCardFlow(screen);
  if (screen->State() != 0 && screen->State() != 9) {
    std::printf("garage: %s slot %d: stopped on page %d\n", item == 1 ? "load" : "save", slot + 1, screen->State());
    for (int i = 0; i < 4 && screen->State() != 0; ++i) Press(screen, garage_Screen::kBack);
    return;
  }
  if (screen->State() == 9) {
    std::printf("garage: %s slot %d: message %d\n", item == 1 ? "load" : "save", slot + 1, screen->MessageText());
    Press(screen, garage_Screen::kAccept);
  } else {
    std::printf("garage: %s slot %d: done (frame clock %.1f s)\n", item == 1 ? "load" : "save", slot + 1,
                static_cast<double>(sys_FrameTimer::GetTime()));
  }
}

// Steps every value of the first rows tiles right twice and left once, printing each
// value before and after; with a card in port 1, saves the set-up into the three slot
// files and loads the first back; then leaves through the side menu.
void WorkGarage(garage_Screen* screen, int rows) {
  screen->Open();
  // The buttons are up (a pad would say so at its first event after the opening).
  const int none[garage_Screen::kButtons] = {};
  screen->DispatchButtons(0, none);
  for (int i = 0; i < 30; ++i) GarageFrame();
  int visited = 0;
  for (int guard = 0; guard < garage_kRowCount && visited < rows; ++guard) {
    const int row = screen->SelectedRow();
    const int tile = g_GarageRows[row].tile;
    if (tile >= 0 && tile < garage_kTileCount && !g_GarageRows[row].locked) {
      Press(screen, garage_Screen::kAccept);
      WaitState(screen, 2, 100);
      for (int i = 0; i < 25; ++i) GarageFrame();
      const garage_TileInfo& info = g_GarageTiles[tile];
      for (int v = 0; v < 8; ++v) {
        const garage_TileValue& value = info.values[screen->SelectedValue()];
        char before[128], after[128];
        ValueText(screen, value, before, sizeof(before));
        Press(screen, garage_Screen::kLeft);
        Press(screen, garage_Screen::kRight);
        Press(screen, garage_Screen::kRight);
        ValueText(screen, value, after, sizeof(after));
        std::printf("garage: tile %d value %d: %s -> %s\n", tile, value.index, before, after);
        const int selected = screen->SelectedValue();
        Press(screen, garage_Screen::kDown);
        if (screen->SelectedValue() == selected) break;
      }
      Press(screen, garage_Screen::kAccept);
      WaitState(screen, 0, 100);
      // The list fades in before it takes a choice again.
      for (int i = 0; i < 26; ++i) GarageFrame();
      ++visited;
    }
    const int before = screen->SelectedRow();
    Press(screen, garage_Screen::kDown);
    if (screen->SelectedRow() <= before) break;
  }
  if (mc_Manager::IsCardPresent(0)) {
    std::printf("garage: card flow from frame clock %.1f s\n", static_cast<double>(sys_FrameTimer::GetTime()));
    for (int slot = 0; slot < garage_Screen::kSlots; ++slot) CardTransfer(screen, 2, slot);
    CardTransfer(screen, 1, 0);
  }
  // Leave through the side menu's first item: the close countdown, then the screen closes.
  Press(screen, garage_Screen::kRight);
  Press(screen, garage_Screen::kUp);
  Press(screen, garage_Screen::kUp);
  Press(screen, garage_Screen::kAccept);
  int frames = 0;
  for (; frames < 200 && screen->IsOpen(); ++frames) GarageFrame();
  std::printf("garage: %d rows worked, closed after %d frames, HUD mode %d\n", visited, frames,
              hud_DisplayMode::Get()->Mode());
}

}  // namespace

void game_Application::RunGarage() {
  if (m_pClient == nullptr) return;
  const bool made = g_GarageScreen == nullptr;
  if (made) new garage_Screen(new cl_GarageHost(m_pClient));
  if (m_GarageScriptRows >= 0) {
    WorkGarage(g_GarageScreen, m_GarageScriptRows);
  } else {
    g_GarageScreen->Run();
  }
  if (made) delete g_GarageScreen;
}

int game_Application::CmdGarage(int argc, char** argv) {
  int rows = garage_kRowCount;
  if (argc > 2 || (argc == 2 && (rows = std::atoi(argv[1])) <= 0)) {
    Con_Refuse("usage: garage [ROWS] (ROWS 1 or more)");
    return 0;
  }
  if (m_pServer == nullptr || m_pClient == nullptr || !cl_GarageHost(m_pClient).HasCar()) {
    Con_Refuse("garage: no race session with a player car");
    return 0;
  }
  m_GarageScriptRows = rows;
  m_PresetPauseCode = 9;
  PauseLoop(0, 0);
  m_PresetPauseCode = -1;
  m_GarageScriptRows = -1;
  return 0;
}
