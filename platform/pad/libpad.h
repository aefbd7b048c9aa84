// The pad library of the main processor: the two controller ports (slot 0 of each),
// under the console library's call names.
//
// A port is opened with a 256-byte buffer aligned to 64 bytes, into which the library
// delivers the pad's data. The pad's state is asked with scePadGetState; mode changes,
// pressure mode and actuator alignment are requests that the pad carries out over the
// next frames (scePadGetReqState follows them). Every call answers at once.
//
// Pad data (scePadRead), at most 20 bytes: byte 0 status (0 valid), byte 1 the mode
// byte (high four bits the terminal ID, low four bits the number of 16-bit words that
// follow), bytes 2 and 3 the sixteen buttons (little-endian, a bit is 0 while held),
// then in analog modes four stick bytes (second stick X, Y, first stick X, Y; 128 at
// rest, small values left and up) and with pressure mode twelve pressure bytes.
//
// host: the pads behind the ports are the host's (platform/pad/PadHost.h): scripted pads
// for tests and runs without a person, the keyboard and SDL game controllers in a
// window. A pad answers a request after a fixed number of queries instead of frames of
// the controller's own bus, so runs repeat exactly in virtual time.
#pragma once

#include "platform/ee/eetypes.h"

// scePadGetState
inline constexpr int kPadStateDisconnected = 0;
inline constexpr int kPadStateFindPad = 1;     // waiting for the pad
inline constexpr int kPadStateFindType = 2;    // ready, its type being read
inline constexpr int kPadStateExecuting = 5;   // a request in progress
inline constexpr int kPadStateStable = 6;      // ready
inline constexpr int kPadStateError = 7;       // communication error
inline constexpr int kPadStateClosed = 99;     // the port is not open

// scePadGetReqState
inline constexpr int kPadReqComplete = 0;
inline constexpr int kPadReqFailed = 1;
inline constexpr int kPadReqBusy = 2;

// scePadInfoMode items
inline constexpr int kPadInfoCurrentId = 1;      // terminal ID now
inline constexpr int kPadInfoExtendedId = 2;     // extended terminal ID now
inline constexpr int kPadInfoCurrentOffset = 3;  // offset in the mode table now
inline constexpr int kPadInfoIdTable = 4;        // index -1: entries; else the entry's ID

// scePadSetMainMode lock argument
inline constexpr int kPadModeUnlock = 2;
inline constexpr int kPadModeLock = 3;

// scePadInfoAct items (actuator -1 asks for the number of actuators)
inline constexpr int kPadActFunction = 1;  // 1 on/off motor, 2 variable motor

// Buffer a port is opened with.
inline constexpr int kPadBufferSize = 256;
inline constexpr int kPadBufferAlignment = 64;
// Pad data at most.
inline constexpr int kPadDataSize = 20;

// Mask of the twelve pressure-sensitive buttons (scePadEnterPressMode).
inline constexpr u32 kPadAllPressures = 0xFFF;

int scePadInit(int mode);  // 1
int scePadEnd();           // 1; closes every port
// 1 when opened; 0 for a bad port or slot, a port already open, or a buffer that is
// null or not aligned to 64 bytes.
int scePadPortOpen(int port, int slot, void* buffer);
int scePadPortClose(int port, int slot);
int scePadGetState(int port, int slot);
int scePadGetReqState(int port, int slot);
// The mode information item; -1 when there is no pad or no such entry.
int scePadInfoMode(int port, int slot, int item, int index);
// Asks for mode table entry offset, locked (kPadModeLock) or not: 1 when accepted.
int scePadSetMainMode(int port, int slot, int offset, int lock);
// Copies the pad's data to data; returns the bytes copied, 0 without a pad (byte 0 is
// then 0xFF).
int scePadRead(int port, int slot, u8* data);
// 1 when the pad offers pressure values in its present mode.
int scePadInfoPressMode(int port, int slot);
// Asks for pressure values of the buttons in mask: 1 when accepted.
int scePadEnterPressMode(int port, int slot, u32 mask);
int scePadExitPressMode(int port, int slot);
// Actuator information: actuator -1 gives the number of actuators.
int scePadInfoAct(int port, int slot, int actuator, int item);
// Asks to map the six value bytes onto actuators (0xFF: none): 1 when accepted.
int scePadSetActAlign(int port, int slot, const u8* align);
// Sends six actuator value bytes: 1 when sent.
int scePadSetActDirect(int port, int slot, const u8* values);
