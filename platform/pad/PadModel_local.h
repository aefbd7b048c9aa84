// Internals shared by the pad library's files: the ports and the pads behind them.
#pragma once

#include <mutex>

#include "platform/pad/PadHost.h"

namespace host::pad::detail {

struct Pad {
  PadSpec model;
  int offset = 0;
  bool locked = false;
  bool pressureOn = false;
  u16 held = 0;
  u8 sticks[4] = {128, 128, 128, 128};
  u8 pressure[12] = {};
  u8 align[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  u8 values[6] = {};
  int alignRequests = 0;
  int directSends = 0;
  int findQueries = 1;  // scePadGetState answers "waiting" this many more times
  // The request in progress: kind 0 none; its outcome shows on the second query.
  int request = 0;
  int requestArg = 0;
  bool requestLock = false;
  u8 requestAlign[6] = {};
  int requestQueries = 0;
  bool requestFails = false;
  int refuse = 0;
  int fail = 0;
  bool live = false;  // driven by a window device (the host's input snapshot)

  int CurrentId() const;
  int ExtendedId() const;
  bool AnalogMode() const { return CurrentId() == 7; }
};

struct Port {
  bool open = false;
  u8* buffer = nullptr;
  bool hasPad = false;
  Pad pad;
};

// Guards the ports: the window's thread and the console's threads both reach them.
std::recursive_mutex& Lock();
Port& PortAt(int port);

// Tells the plug watch, if any, of a pad plugged in, pulled out or switched (caller
// holds the lock).
void NotePlug(int port, const char* verb, int value);

// The window's pads, from the host's input snapshot: plugs them in and out and brings
// their input into the ports (caller holds the lock).
void RefreshWindowPads();
// The actuator values of port's window pad changed: asks the window for the rumble.
void WindowRumble(int port, const u8 values[6], const u8 align[6]);

}  // namespace host::pad::detail
