// The start-up memory-card check on the "MEM CARD" page: it scans both ports for a card
// and its saved options, then asks which card the player's saves go to (or to continue
// without one), and sets g_SaveCardPort.
#pragma once

struct fe_Gadget;

int fe_BuildBootCardPage(fe_Gadget* master);
fe_Gadget* fe_BootCardPage();
int fe_ScreenBootCardCheck(int entering);
// Per port: 0 no card, 255 unformatted, 1 no save data and too little room, 2 no save
// data, 3 save data whose options did not load, 4 options loaded.
int fe_BootCardResult(int port);
