// The application: the program's one application object and its globals.
#pragma once

// The game's region: 0 Europe, 1 America, 2 Japan; 1 until the program's entry (a
// product code among its arguments, or the "region" command) or the front end sets
// it. It chooses the language list and default language, the fonts, the confirm
// button, the save directory and some race rules.
extern int g_Region;
