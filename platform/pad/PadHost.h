// The pads behind the pad library: what tests and the input script
// (platform/inputscript) use to plug pads in and work them. The window's pads come
// from the host's input snapshot (platform/input/HostInput.h).
//
// A pad has a kind (its richest terminal ID), a mode table (the terminal IDs of its
// modes; empty for pads without modes), pressure support and actuators. Kinds:
//   7: analog pad: modes {4 digital, 7 analog}, starts in mode 0, pressure values in
//      analog mode, two actuators (0 on/off, 1 variable);
//   4: digital pad: no mode table, no actuators;
//   2: twist pad: no mode table, one twist axis and three analog buttons.
// Buttons are given as a mask of held buttons (bit n = data bit n; the data carries the
// complement). A pad's input changes at once; its requests complete on the second
// scePadGetReqState after they were made.
#pragma once

#include <string>
#include <vector>

#include "platform/ee/eetypes.h"

namespace host {
struct MachineOptions;
}

namespace host::pad {

inline constexpr int kPorts = 2;

struct PadSpec {
  int kind = 7;
  std::vector<int> modeIds{4, 7};  // terminal ID of each mode table entry
  int startOffset = 0;
  bool pressure = true;  // pressure values offered in the modes of ID 7
  int actuators = 2;
  int extendedId = -1;   // >= 0: the extended ID reported instead of the mode's ID
};
// The description of a pad of that kind (7, 4, 2; any other ID gives a pad without modes).
PadSpec SpecOfKind(int kind);

// Boot: every port closed and empty.
bool ResetAtBoot(const MachineOptions& options, std::string* error);
// Every port closed and empty (tests).
void Reset();

void AttachPad(int port, int kind);
void AttachPad(int port, const PadSpec& model);
void RemovePad(int port);
bool HasPad(int port);

// Input of the pad in port.
void SetButtons(int port, u16 held);
void SetStick(int port, int index, u8 value);  // data byte 4 + index
void SetPressure(int port, int index, u8 value);
// The pad changes mode by itself (its mode button; a lock does not stop it here).
void SwitchMode(int port, int offset);

// Faults: the next count requests of the pad are refused / fail.
void RefuseRequests(int port, int count);
void FailRequests(int port, int count);

// What the pad has been told.
struct PadView {
  bool present = false;
  int currentId = 0;
  int offset = 0;
  bool locked = false;
  bool pressureOn = false;
  u8 align[6] = {};
  u8 values[6] = {};
  int alignRequests = 0;  // accepted scePadSetActAlign calls
  int directSends = 0;    // scePadSetActDirect calls
};
PadView View(int port);

// Called at the start of every library call, before the pads' lock is taken (the input
// script's cues).
void SetCueHook(void (*hook)());

// Who is told of each pad plugged in (a script's, a test's or the window's), pulled out
// or switched to another mode by itself, as it happens (the input journal's recording
// writes them down): the port and the input script's verb for it, "attach" with the
// pad's kind, "remove", or "mode" with the mode-table offset. It is called with the
// ports' lock held and must not call the pads. Null: nobody.
using PlugWatch = void (*)(int port, const char* verb, int value);
void SetPlugWatch(PlugWatch watch);

}  // namespace host::pad
