// The game's region: 0 Europe, 1 America, 2 Japan. It chooses the language list and
// default language (the string tables read it), the fonts, the confirm button, the
// save directory and some race rules. It is 1 until the program's entry (a product
// code among its arguments, or the "region" command) or the front end sets it.
//
// Like the options record, it is the program's own data, read from every layer, so it
// lives in the core below all of them.
#pragma once

extern int g_Region;

// host: a fresh machine's program starts in region 1 again, whatever the previous
// machine of this process chose. On the core's start-up list.
void Region_StartUp();
