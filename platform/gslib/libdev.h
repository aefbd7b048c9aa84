// The development library's debug text console, under its console names: text
// consoles drawn by the GS with a built-in font.
//
// A console is a grid of cols x rows character cells whose top-left corner lies at
// GS primitive coordinates (gsX, gsY) (12.4 fixed point, as XYZ2 takes them). A cell
// is 6 x 8 pixels and holds a 5 x 7 glyph; text is white. Drawing sends the text as
// sprites to the GS through PATH3, with the depth test set to ALWAYS.
#pragma once

#include "platform/ee/eetypes.h"

// Closes every console.
void sceDevConsInit();

// Opens a console; returns its id (0..7), or -1 when eight are open or the size is
// not positive.
int sceDevConsOpen(u32 gsX, u32 gsY, int cols, int rows);

void sceDevConsClose(int id);

// Empties the console and puts the cursor at its top-left cell.
void sceDevConsClear(int id);

// Prints printf-style text at the cursor: "\n" starts a new line, "\r" goes back to the
// line's start, "\t" moves to the next multiple of 8 columns; a full line wraps and
// text below the last row scrolls the console up. Characters without a glyph print
// as "?".
void sceDevConsPrintf(int id, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Draws the console's text.
void sceDevConsDraw(int id);
