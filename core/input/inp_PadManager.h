// The pad manager: one device per controller port (0 and 1, slot 0 of each). It finds
// what is plugged in by driving the pad library through a per-port state machine,
// creates the device class that matches the pad's terminal ID, and forwards every
// query and command to the port's device; a port without a device answers 0, 0.0 or
// null and does nothing.
//
// Port states: 0 opening the port; 1 examining the pad; 2 asking for a main mode; 3
// waiting for that request; 4 creating the device; 5 the device runs. A pad is put into
// the last (richest) mode of its mode table, locked; a pad that will not stay in it is
// put into its first mode instead (the fallback flag, shared by both ports). Only pads
// reporting terminal ID 4 or 7 while examined get a device. Every refusal is retried on
// the next Update, without limit.
//
// Vibration: motor values live in the device until the frame end sends them; with
// suppression on, zeros are sent instead. A port whose vibration is off receives
// neither motor values nor sends. Main thread only.
#pragma once

#include "platform/ee/eetypes.h"

class evt_Event;
class inp_Controller;

class inp_PadManager {
 public:
  static constexpr int kPorts = 2;

  // The manager, made on first use: pad library initialised, every field clear, no port
  // open yet.
  static inp_PadManager* Get();
  // Deletes both devices, closes both ports and ends the pad library (program exit).
  static void Destroy();
  // host: forgets the previous machine's manager (its memory went with that machine).
  static void StartUp();

  // Advances the port's state machine by one step; 1 only when the port's device
  // reported ready this call.
  int Update(int port);
  // The port's terminal ID word: 0 until a pad was examined, then 2, 4 or 7.
  int DeviceType(int port) const { return m_TerminalId[port]; }
  // 1 unless the pad library reports the port disconnected (a port not opened yet
  // counts as connected).
  int IsConnected(int port);

  float Value(int port, int control);
  int Pressed(int port, int control);
  int Released(int port, int control);
  int AnyPressed(int port);
  int AnyReleased(int port);
  int Kind(int port, int control);
  void Read(int port, evt_Event* event);
  evt_Event* MakeSnapshot(int port);
  int Parse(int port, evt_Event* event);
  void Reset(int port);
  void ResetAll();

  void SetMotor(int port, int motor, int value);
  void SendActuators(int port);
  void StopMotors();
  void SetPortVibration(int port, int on) { m_VibrationOn[port] = on; }
  // Non-zero: stops the motors, then suppresses every send; 0 clears the suppression.
  void SetVibration(int suppress);
  int DeviceCount() const;

  // For tests and the front end's checks.
  int State(int port) const { return m_State[port]; }
  int Fallback() const { return m_Fallback; }
  inp_Controller* Device(int port) const { return m_pDevice[port]; }

 private:
  inp_PadManager();
  ~inp_PadManager();
  void Examine(int port);

  int m_State[kPorts] = {};
  int m_TerminalId[kPorts] = {};
  int m_ModeIndex[kPorts];
  inp_Controller* m_pDevice[kPorts] = {};
  int m_Fallback = 0;
  int m_ModeChosen[kPorts] = {};
  int m_Suppress = 0;
  int m_VibrationOn[kPorts] = {};
  // The pad library's per-port buffers (256 bytes, 64-byte aligned, console memory).
  u8* m_pBuffer[kPorts] = {};
};
