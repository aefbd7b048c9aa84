// The wheel manager: up to two USB steering wheels found through the wheel kit, one
// device per wheel (types 17 and 18), and the force effects the client car plays on
// them.
//
// Every kit call travels to the I/O processor and back, so the per-frame traffic (state
// reads, effect updates) is queued in a 14-entry command ring and carried out one entry
// at a time with the kit's asynchronous calls by the worker thread. Entry = wheel * 7 +
// (0 for the state read, effect slot + 1 for an effect); an entry holds at most one
// pending command: 1 stop, 2 start, 3 send the effect's block, 4 start then send,
// 5 read state. Creating and destroying effects, opening and closing devices and
// setting properties are done at once by the calling thread.
//
// Locks (kernel semaphores): the ring lock guards the ring, pending, the position and
// the effect blocks; the state lock the raw states; the kit lock every kit call. Where
// two are taken: kit lock, then ring lock. The worker releases the ring lock before it
// takes the kit lock.
#pragma once

#include "platform/ee/eetypes.h"

class evt_Event;
class inp_Controller;
class inp_WheelWorker;

class inp_WheelManager {
 public:
  static constexpr int kWheels = 2;
  static constexpr int kSlots = 6;
  static constexpr int kRingSize = 14;
  static constexpr int kBlockWords = 15;
  enum Command { kNone = 0, kStop = 1, kStart = 2, kSend = 3, kStartSend = 4, kRead = 5 };

  // The manager, made on first use: the kit initialised, both wheels empty, the locks
  // and the worker (not started) made. No device is opened until an Update asks.
  static inp_WheelManager* Get();
  // Closes every wheel, stops the worker and deletes the locks (program exit).
  static void Destroy();
  // host: forgets the previous machine's manager.
  static void StartUp();

  // Controller forwarding (a wheel without a device answers 0, 0.0 or does nothing).
  float Value(int wheel, int control);
  int Pressed(int wheel, int control);
  int Released(int wheel, int control);
  int AnyPressed(int wheel);
  int AnyReleased(int wheel);
  int Kind(int wheel, int control);
  void Read(int wheel, evt_Event* event);
  int Parse(int wheel, evt_Event* event);
  void Reset(int wheel);
  void ResetAll();
  int DeviceType(int wheel) const { return m_DeviceType[wheel]; }
  int IsPresent(int wheel) const { return m_pDevice[wheel] != nullptr; }
  int WheelCount() const { return m_WheelCount; }

  // Once a frame per wheel: the change hint, re-enumeration, the worker's start and
  // wake, the device's Update. 1 when the wheel is ready.
  int Update(int wheel);
  // Hands the wheel's last raw state to the device, queues the next state read and
  // returns the device's snapshot; null without a device.
  evt_Event* MakeSnapshot(int wheel);
  // Opens and adopts the attached wheels.
  void Enumerate();
  // Deletes both devices and closes them in the kit; clears effects and the ring.
  void CloseAll();
  void RequestReenumerate();
  int PendingCount();
  // Serves one ring entry and waits until the kit's asynchronous call has finished.
  void ServiceRing();
  // Serves one ring entry (the worker, once the previous call has finished).
  void ServeEntry();

  // Force effects: the first free slot, or -1 (no device, no free slot, the kit refused).
  int CreateType0Effect(int wheel);
  int CreateType1Effect(int wheel);
  int CreateEffect(int wheel, int type);
  int CreateType7Effect(int wheel);
  void SetEffectWord(int wheel, int slot, int v);
  void SetEffectLevels(int wheel, int slot, int a, int b);
  void SetEffectParams3(int wheel, int slot, int a, int b, int c);
  void SetEffectParams5(int wheel, int slot, int type, int a, int b, int c, int d, int e);
  void SetEffectParams6(int wheel, int slot, int a, int b, int c, int d, int e, int f);
  void SetEffectParamsByType(int wheel, int slot, int a, int b, int c, int d);
  void StartEffect(int wheel, int slot);
  void StopEffect(int wheel, int slot);
  void StopAllEffects(int wheel);
  void DestroyEffect(int wheel, int slot);
  void DestroyAllEffects(int wheel);
  int EffectCount(int wheel) const { return m_EffectCount[wheel]; }
  int EffectCapacity(int wheel) const { return m_pDevice[wheel] ? kSlots : 0; }
  void SetForceEnabled(int wheel, int on);
  void SetForcePause(int on);
  void SetForceStrength(int wheel, int value);

  // For tests.
  int RingEntry(int entry) const { return m_Ring[entry]; }
  int Strength(int wheel) const { return m_Strength[wheel]; }
  int Handle(int wheel) const { return m_Handle[wheel]; }
  int EffectWord(int wheel, int slot, int word) const;
  inp_WheelWorker* Worker() const;

 private:
  inp_WheelManager();
  ~inp_WheelManager();
  // Queues a command (the caller holds the ring lock).
  void Queue(int entry, int kind);
  // Queues a send of the slot's block after the setter has written it (takes the lock).
  void QueueSend(int wheel, int slot);
  bool ValidSlot(int wheel, int slot) const;
  void SetWord(int wheel, int slot, int word, int value);
  // Takes a free slot, lets fill write its block and creates the effect in the kit.
  template <class Fill>
  int Create(int wheel, Fill fill);
  void ResetRawStates();

  int m_DeviceType[kWheels] = {};
  inp_Controller* m_pDevice[kWheels] = {};
  int m_Handle[kWheels] = {-1, -1};
  int m_WheelCount = 0;
  int m_ForceEnabled[kWheels] = {};
  int m_Paused = 0;
  int m_Strength[kWheels] = {};
  int m_EffectCount[kWheels] = {};
  int m_EffectId[kWheels][kSlots] = {};
  u8 m_EffectBlock[kWheels][kSlots][kBlockWords * 4] = {};
  u8 m_Staging[kBlockWords * 4] = {};
  u8 m_ReadBuffer[kWheels][16] = {};
  u8 m_RawState[kWheels][16] = {};
  int m_Ring[kRingSize] = {};
  int m_Pending = 0;
  int m_RingPosition = 0;
  int m_LastKind = 0;
  int m_LastWheel = 0;
  int m_RingLock;
  int m_StateLock;
  int m_KitLock;
  // host: whether the last command's asynchronous call was accepted by the kit.
  int m_LastIssued = 0;
};
