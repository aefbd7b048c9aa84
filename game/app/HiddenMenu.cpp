/*
 * Implements the actions behind the rows of g_HiddenMenuRows, where each row pairs a number and a
 * row kind with an action, and the first row is the leave row. The actions reach the race server
 * through game_Application::Server and the client's cars through Client, and they return early
 * when the application, server, client or car is null. Across calls the file keeps one word,
 * s_CardThreadPaused, which must stay in step with the pause and resume calls made on mc_Manager.
 */
#include "game/app/HiddenMenu.h"

#include "frontend/card/mc_Manager.h"
#include "game/app/game_Application.h"
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/sv_Simulator.h"
#include "server/race/vantrasv_Server.h"

const menu_ActionRow g_HiddenMenuRows[8] = {
    {91, menu_ActionRow::kLeave, nullptr, nullptr},
    {217, menu_ActionRow::kAction, nullptr, &HiddenMenu_StripPieces},
    {219, menu_ActionRow::kAction, nullptr, &HiddenMenu_ToggleComputerControl},
    {389, menu_ActionRow::kAction, nullptr, &HiddenMenu_AddLap},
    {390, menu_ActionRow::kAction, nullptr, &HiddenMenu_FinishRace},
    {451, menu_ActionRow::kAction, nullptr, &HiddenMenu_BreakOwnPiece},
    {452, menu_ActionRow::kAction, nullptr, &HiddenMenu_BreakPieceAhead},
    {940, menu_ActionRow::kAction, nullptr, &HiddenMenu_ToggleMemoryCardThread},
};
// The 8 here must equal the number of entries in g_HiddenMenuRows.
const menu_Descriptor g_HiddenMenu = {396, 8, g_HiddenMenuRows};

namespace {

// The memory-card thread's state as the toggle left it: 0 running, 1 paused.
int s_CardThreadPaused = 0;

vantrasv_Server* ServerOf(game_Application* app) { return app != nullptr ? app->Server() : nullptr; }

// Ends a lap on the first player car's lap tracker after setting its lap count.
template <typename SetLaps>
void EndPlayerLap(game_Application* app, SetLaps setLaps) {
  // Null from ServerOf or from HiddenMenu_FirstPlayerCar falls through to the null tracker check
  // below.
  vantrasv_CarDynamics* car = HiddenMenu_FirstPlayerCar(ServerOf(app));
  race_LapTracker* tracker = car != nullptr ? car->Tracker() : nullptr;
  if (tracker == nullptr) return;
  setLaps(*tracker);
  // The lap count is written before the lap ends, so CompleteLap sees the new count.
  tracker->CompleteLap(1);
}

cl_Car* ControlledCar(game_Application* app) {
  cl_GameClient* client = app != nullptr ? app->Client() : nullptr;
  // Only the first controlled id is used.
  if (client == nullptr || client->ControlledIds().empty()) return nullptr;
  return client->CarInSlot(client->ControlledIds()[0]);
}

}  // namespace

vantrasv_CarDynamics* HiddenMenu_FirstPlayerCar(vantrasv_Server* server) {
  if (server == nullptr) return nullptr;
  // Cars are checked in list order, and the first match on either test wins, even when a later car
  // has player index 0.
  for (vantrasv_CarDynamics* car : server->Simulator().Cars())
    if (car != nullptr && (car->PlayerIndex() == 0 || car->Controller() == 0)) return car;
  return nullptr;
}

int HiddenMenu_PieceToBreak(int flags) {
  // Flags are checked in this order, not bit order: for flags 0x11, 0x10 is checked before 0x01,
  // so piece 4 is returned. Flags with none of these bits give -1.
  static const int kOrder[][2] = {{0x10, 4}, {0x40, 6}, {0x20, 5}, {0x01, 0}, {0x02, 1}, {0x04, 2}, {0x08, 3}};
  for (const auto& [flag, piece] : kOrder)
    if ((flags & flag) != 0) return piece;
  return -1;
}

void HiddenMenu_BreakPiece(game_Application* app, cl_Car* car) {
  vantrasv_Server* server = ServerOf(app);
  if (server == nullptr || car == nullptr) return;
  vantrasv_CarDynamics* serverCar = server->FindCar(car->Id());
  if (serverCar == nullptr) return;
  const int piece = HiddenMenu_PieceToBreak(serverCar->AttachedMask());
  if (piece >= 0) serverCar->BreakPiece(piece);
}

void HiddenMenu_StripPieces(game_Application* app) {
  vantrasv_CarDynamics* car = HiddenMenu_FirstPlayerCar(ServerOf(app));
  if (car == nullptr) return;
  car->RemoveAllPieces();
  // A non-null car here means ServerOf had a server, so app is not null.
  app->Server()->SendDisplayMode(2);
}

void HiddenMenu_ToggleComputerControl(game_Application* app) {
  vantrasv_Server* server = ServerOf(app);
  if (server == nullptr) return;
  // A car the computer drives for its player keeps its player index (its controller
  // becomes -1), so the toggle finds it again to hand it back.
  for (vantrasv_CarDynamics* car : server->Simulator().Cars()) {
    if (car == nullptr || car->PlayerIndex() < 0) continue;
    // Only the first car with a non-negative player index is toggled. Autopilot 1 becomes 0, and
    // any other value becomes 1.
    car->SetAutopilot(car->Autopilot() == 1 ? 0 : 1);
    return;
  }
}

void HiddenMenu_AddLap(game_Application* app) {
  EndPlayerLap(app, [](race_LapTracker& t) { t.laps += 1; });
}

void HiddenMenu_FinishRace(game_Application* app) {
  cl_GameClient* client = app != nullptr ? app->Client() : nullptr;
  const race_GrandPrix* description = client != nullptr ? client->RaceDescription() : nullptr;
  if (description == nullptr) return;
  const int laps = description->laps;
  // The race's lap count is captured by value, so the tracker jumps straight to the final lap
  // before CompleteLap.
  EndPlayerLap(app, [laps](race_LapTracker& t) { t.laps = laps; });
}

void HiddenMenu_BreakOwnPiece(game_Application* app) { HiddenMenu_BreakPiece(app, ControlledCar(app)); }

void HiddenMenu_BreakPieceAhead(game_Application* app) {
  cl_Car* car = ControlledCar(app);
  if (car == nullptr) return;
  // Each step starts from the previous result, so this reaches the fifth car along
  // NearestCarAhead's chain. HiddenMenu_BreakPiece ignores a null car.
  for (int i = 0; i < 5; ++i) car = app->Client()->NearestCarAhead(car);
  HiddenMenu_BreakPiece(app, car);
}

void HiddenMenu_ToggleMemoryCardThread(game_Application*) {
  if (s_CardThreadPaused == 0) {
    mc_Manager::Pause();
  } else {
    mc_Manager::Resume();
  }
  // The word flips only after the call, so 0 again means the thread was last resumed.
  s_CardThreadPaused ^= 1;
}
