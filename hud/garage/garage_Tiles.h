// The garage's set-up vocabulary: the rows of the scrolling list (garage_SetupRow) and the
// tiles a row opens (garage_TileInfo), one per car part, each naming its two picture
// stems and, per adjustable value, a formatter (text and gauge fraction) and a stepper
// (one step left or right). Every step changes the car's set-up at once.
#pragma once

#include "hud/garage/garage_SetupRecord.h"

class garage_Host;

// What the formatters and steppers work on: the car's set-up values, the brake sum taken
// when the screen bound its car, the race's laps (0 without a race description), the
// fuel per lap and the options' language. host (may be null) refits tyres and tells the
// server of a tyre change.
struct garage_TileContext {
  garage_CarSetup car;
  float brakeSum = 0.0f;
  int raceLaps = 0;
  float fuelPerLap = 1.0f;
  int language = 0;
  garage_Host* host = nullptr;
};

// Writes the value's text (at most size bytes with the terminator) and its gauge fraction.
using garage_Formatter = void (*)(const garage_TileContext& c, char* text, int size, int index, float* fraction);
// One step of the value, direction +1 right, -1 left.
using garage_Stepper = void (*)(const garage_TileContext& c, int index, int direction);

struct garage_SetupRow {
  int title;      // text id; -1 blank line
  int help;       // text id (not drawn)
  int hasValue;   // 1 item, 0 heading or special row, -1 end row
  int tile;       // -1 not selectable, 24 restore the default set-up, -2 end of table
  garage_Formatter formatter;
  int formatterWord;
  int locked;     // drawn red, does not open
};

struct garage_TileValue {
  garage_Formatter formatter;  // null: the cursor skips the entry
  garage_Stepper stepper;
  int index;                   // -1: skipped
};

struct garage_TileInfo {
  int title;
  const char* stemA;  // background pictures
  const char* stemB;  // overlay pictures
  int valueCount;
  garage_TileValue values[8];
};

inline constexpr int garage_kRowCount = 33;
inline constexpr int garage_kEndRow = 32;
inline constexpr int garage_kTileCount = 24;
inline constexpr int garage_kDefaultTile = 24;

// The list's rows; their locked words change at run time.
extern garage_SetupRow g_GarageRows[garage_kRowCount];
extern const garage_TileInfo g_GarageTiles[garage_kTileCount];

// Sets the locked word of every row that opens the tile.
void garage_LockRowsByTile(int tile, int flag);

// The gear steps keep the values inside 6.3..20.5 and never rising from one gear to the
// next; the stop laps stay increasing inside [k, R - n + k].
void garage_StepGear(const garage_TileContext& c, int gear, int direction);
void garage_StepStopLap(const garage_TileContext& c, int stop, int direction);
// Stop 0 and direction 0: the plan normalised without moving a stop.
void garage_NormalisePitPlan(const garage_TileContext& c);

// The text of a string-table id made 8-bit, bounded by the buffer.
void garage_TextOf(int id, char* out, int size);
