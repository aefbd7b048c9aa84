// MAIN, the front end's home page: the screen an entry starts on and the page the
// hand-over returns to; idling on it for 3600 frames starts the attract race.
#pragma once

int fe_ScreenMain(int entering);
