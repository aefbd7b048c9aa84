// The hidden menu: debug actions the pause menu offers once the garage's hidden-mode pad
// sequence has matched (its row runs menu_RunTree on g_HiddenMenu). Every action takes
// the application and does nothing when the car it looks for is missing.
#pragma once

#include "hud/menus/menu_RunTree.h"

class cl_Car;
class game_Application;
class vantrasv_CarDynamics;
class vantrasv_Server;

extern const menu_ActionRow g_HiddenMenuRows[8];
extern const menu_Descriptor g_HiddenMenu;

// The first car of the server's car list driven by player 0 (its player index or its
// controller 0); null when none matches.
vantrasv_CarDynamics* HiddenMenu_FirstPlayerCar(vantrasv_Server* server);
// The piece the break actions detach from a car with these attached-piece flags: the
// first of 0x10 (4), 0x40 (6), 0x20 (5), 0x01 (0), 0x02 (1), 0x04 (2), 0x08 (3); -1 for
// none.
int HiddenMenu_PieceToBreak(int flags);
// Detaches that piece from the server car behind a client car.
void HiddenMenu_BreakPiece(game_Application* app, cl_Car* car);

void HiddenMenu_StripPieces(game_Application* app);
void HiddenMenu_ToggleComputerControl(game_Application* app);
void HiddenMenu_AddLap(game_Application* app);
void HiddenMenu_FinishRace(game_Application* app);
void HiddenMenu_BreakOwnPiece(game_Application* app);
void HiddenMenu_BreakPieceAhead(game_Application* app);
void HiddenMenu_ToggleMemoryCardThread(game_Application* app);
