/*
 * Owns up to two wheel devices and their kit handles, and serves state reads and force-effect
 * commands through a 14-entry ring. Update drives detection: it asks the kit for a change hint,
 * synchronously once a wheel is counted and otherwise as an asynchronous call polled on later
 * frames. When a hint or request comes it closes and enumerates again; otherwise it starts and
 * wakes the worker. MakeSnapshot hands the last raw state to the device and queues the next read,
 * which ServeEntry issues and a later serve copies in once it completes. Effect setters rewrite
 * blocks under the ring lock and queue sends, while creation and destruction call the kit
 * directly.
 */
#include "core/input/inp_WheelManager.h"

#include <cstring>

#include "core/input/evt_Event.h"
#include "core/input/inp_Wheel.h"
#include "core/input/inp_Wheel17.h"
#include "core/input/inp_Wheel18.h"
#include "core/input/inp_WheelWorker.h"
#include "core/iop/iop_Modules.h"
#include "platform/ee/MakeSema.h"
#include "platform/ee/eekernel.h"
#include "platform/lgdev/lgdev.h"

namespace {

inp_WheelManager* s_pManager = nullptr;
inp_WheelWorker* s_pWorker = nullptr;
// Set by the first Update that gets past detection.
int s_WorkerStarted = 0;
// Filled by the kit's hint calls; nonzero makes Update close every wheel and enumerate again.
int s_Hint = 0;
// Set while an asynchronous hint call is outstanding; cleared once a poll finds it finished.
int s_AsyncHintIssued = 0;
int s_Reenumerate = 0;

}  // namespace

inp_WheelManager* inp_WheelManager::Get() {
  // Made lazily; after Destroy a later Get makes a fresh manager.
  if (!s_pManager) s_pManager = new inp_WheelManager;
  return s_pManager;
}

void inp_WheelManager::Destroy() {
  delete s_pManager;
  s_pManager = nullptr;
}

void inp_WheelManager::StartUp() {
  // Only clears the pointers; a manager still alive is not deleted.
  s_pManager = nullptr;
  s_pWorker = nullptr;
  s_WorkerStarted = 0;
  s_Hint = 0;
  s_AsyncHintIssued = 0;
  s_Reenumerate = 0;
}

inp_WheelManager::inp_WheelManager() {
  // The wheel kit talks to the USB and wheel modules on the I/O processor: start the
  // modules first (only the first call does anything).
  iop_Modules::Get();
  lgDevInit();
  m_RingLock = MakeSema(1, 1);
  m_StateLock = MakeSema(1, 1);
  m_KitLock = MakeSema(1, 1);
  // Snapshots taken before the first completed read carry these neutral records.
  ResetRawStates();
  // Only made here; Update starts it.
  s_pWorker = inp_WheelWorker::Create();
  s_WorkerStarted = 0;
}

inp_WheelManager::~inp_WheelManager() {
  // CloseAll takes all three locks, so it must run before they are deleted.
  CloseAll();
  if (s_pWorker) s_pWorker->Stop();
  s_pWorker = nullptr;
  s_WorkerStarted = 0;
  DeleteSema(m_RingLock);
  DeleteSema(m_StateLock);
  DeleteSema(m_KitLock);
}

inp_WheelWorker* inp_WheelManager::Worker() const { return s_pWorker; }

void inp_WheelManager::ResetRawStates() {
  for (u8* raw : m_RawState) Inp_ResetWheelRecord(raw);
}

// Controller forwarding.
float inp_WheelManager::Value(int wheel, int control) { return m_pDevice[wheel] ? m_pDevice[wheel]->Value(control) : 0.0f; }
// The wheel index must be 0 or 1.
int inp_WheelManager::Pressed(int wheel, int control) { return m_pDevice[wheel] ? m_pDevice[wheel]->Pressed(control) : 0; }
int inp_WheelManager::Released(int wheel, int control) { return m_pDevice[wheel] ? m_pDevice[wheel]->Released(control) : 0; }
int inp_WheelManager::AnyPressed(int wheel) { return m_pDevice[wheel] ? m_pDevice[wheel]->AnyPressed() : 0; }
int inp_WheelManager::AnyReleased(int wheel) { return m_pDevice[wheel] ? m_pDevice[wheel]->AnyReleased() : 0; }
int inp_WheelManager::Kind(int wheel, int control) { return m_pDevice[wheel] ? m_pDevice[wheel]->Kind(control) : 0; }

void inp_WheelManager::Read(int wheel, evt_Event* event) {
  if (m_pDevice[wheel]) m_pDevice[wheel]->Read(event);
}

int inp_WheelManager::Parse(int wheel, evt_Event* event) { return m_pDevice[wheel] ? m_pDevice[wheel]->Parse(event) : 0; }

void inp_WheelManager::Reset(int wheel) {
  if (m_pDevice[wheel]) m_pDevice[wheel]->Reset();
}

void inp_WheelManager::ResetAll() {
  Reset(0);
  Reset(1);
}

int inp_WheelManager::Update(int wheel) {
  int hint = 0;
  // With a wheel counted the hint is asked synchronously every call, under the kit lock.
  if (m_WheelCount >= 1) {
    WaitSema(m_KitLock);
    lgDevEnumHint(&s_Hint);
    SignalSema(m_KitLock);
    hint = s_Hint;
  } else if (!s_AsyncHintIssued) {
    WaitSema(m_KitLock);
    // A hint the kit refused is not outstanding: the next Update asks again.
    s_AsyncHintIssued = lgDevAEnumHint(&s_Hint, wheel) == LGDEV_OK;
    SignalSema(m_KitLock);
    return 0;
  } else {
    // A busy poll ends the call with the hint still outstanding; once it finishes the flag clears,
    // so the next call without wheels issues a new one.
    if (lgDevSync(LGDEV_SYNC_POLL) == LGDEV_SYNC_BUSY) return 0;
    s_AsyncHintIssued = 0;
    hint = s_Hint;
  }
  // A hint or a request closes everything and enumerates again; the device's Update waits for the
  // next call.
  if (hint || s_Reenumerate) {
    CloseAll();
    Enumerate();
    s_Reenumerate = 0;
    return 0;
  }
  WaitSema(m_RingLock);
  // Tested and set under the ring lock, so the worker is started once.
  if (!s_WorkerStarted && s_pWorker) {
    s_pWorker->Start();
    s_WorkerStarted = 1;
  }
  // Only the wheel-0 call wakes the worker, and only with entries pending; the worker serves both
  // wheels' entries.
  if (wheel == 0 && m_Pending > 0 && s_pWorker) s_pWorker->Wake();
  SignalSema(m_RingLock);
  if (!m_pDevice[wheel]) return 0;
  if (m_pDevice[wheel]->Update() == inp_Controller::kReady) return 1;
  // A device that does not report ready drops both wheels.
  CloseAll();
  return 0;
}

evt_Event* inp_WheelManager::MakeSnapshot(int wheel) {
  if (!m_pDevice[wheel]) return nullptr;
  // Copied under the state lock, so a completing read cannot change the record mid-copy.
  evt_WheelEvent raw(wheel);
  WaitSema(m_StateLock);
  std::memcpy(raw.m_Data, m_RawState[wheel], sizeof m_RawState[wheel]);
  SignalSema(m_StateLock);
  m_pDevice[wheel]->StoreRawState(&raw);
  WaitSema(m_RingLock);
  // Entry 0 or 7 is the wheel's read; Queue leaves a read already pending as it is, so repeated
  // snapshots queue one read.
  Queue(wheel * 7, kRead);
  SignalSema(m_RingLock);
  // The snapshot carries the state just stored, from an earlier read, not the read queued now.
  return m_pDevice[wheel]->MakeSnapshot();
}

void inp_WheelManager::Enumerate() {
  WaitSema(m_KitLock);
  // Any asynchronous call must finish before the kit enumerates.
  lgDevSync(LGDEV_SYNC_WAIT);
  lgDevDeviceDesc desc;
  // Runs until the kit answers negative; devices past index 1 are skipped without opening.
  for (int index = 0; lgDevEnumerate(index, &desc) >= 0; ++index) {
    if (index >= 2) continue;
    int handle = -1;
    // mend: a device the kit failed to open was adopted with whatever handle word was
    // left; only a device that opened is looked at now.
    if (lgDevOpen(index, &handle) != LGDEV_OK) continue;
    const int type = static_cast<int>(desc.type);
    if (type == kLgDevTypeWheel17 || type == kLgDevTypeWheel18) {
      ++m_WheelCount;
      // Kit port 2 becomes wheel 0 and port 1 wheel 1; a wheel on any other port is counted in
      // m_WheelCount but not adopted.
      const int wheel = desc.port == 2 ? 0 : desc.port == 1 ? 1 : -1;
      // A second device on a wheel already taken falls through and is closed below.
      if (wheel >= 0 && !m_pDevice[wheel]) {
        if (type == kLgDevTypeWheel17) m_pDevice[wheel] = new inp_Wheel17(wheel, handle);
        else m_pDevice[wheel] = new inp_Wheel18(wheel, handle);
        m_DeviceType[wheel] = type;
        m_Handle[wheel] = handle;
        // The adopted handle stays open until CloseAll.
        continue;
      }
    }
    // mend: wheels that were not adopted and devices of other types stayed open and
    // were never closed, so each enumeration lost another handle; every device that is
    // not adopted is closed again at once (types 33 and 34 always were).
    lgDevClose(handle);
  }
  for (int wheel = 0; wheel < kWheels; ++wheel) {
    if (!m_pDevice[wheel]) continue;
    int value = 0;
    // Property 2 is written only when it reads nonzero, so a wheel already at 0 costs one kit
    // call.
    if (lgDevGetDeviceProperty(m_Handle[wheel], 2, &value) == LGDEV_OK && value != 0)
      lgDevSetDeviceProperty(m_Handle[wheel], 2, 0);
  }
  SignalSema(m_KitLock);
}

void inp_WheelManager::CloseAll() {
  WaitSema(m_KitLock);
  WaitSema(m_RingLock);
  for (int wheel = 0; wheel < kWheels; ++wheel) {
    // A free wheel has handle -1; Enumerate always sets a device and its handle together.
    if (m_Handle[wheel] < 0) continue;
    delete m_pDevice[wheel];
    m_pDevice[wheel] = nullptr;
    lgDevClose(m_Handle[wheel]);
    m_Handle[wheel] = -1;
  }
  // Clearing the ids frees every slot for the next Create.
  std::memset(m_EffectId, 0, sizeof m_EffectId);
  std::memset(m_EffectCount, 0, sizeof m_EffectCount);
  // With no wheels counted, the next Update goes back to asynchronous hints.
  m_WheelCount = 0;
  std::memset(m_Ring, 0, sizeof m_Ring);
  m_Pending = 0;
  m_RingPosition = 0;
  // A read still in flight belongs to the closed devices: it is not copied later.
  m_LastKind = kNone;
  WaitSema(m_StateLock);
  // Neutral raw states stop a snapshot made before the next read from carrying a closed wheel's
  // state.
  ResetRawStates();
  SignalSema(m_StateLock);
  SignalSema(m_RingLock);
  SignalSema(m_KitLock);
}

// Only sets the flag; the next Update that reaches detection closes and enumerates.
void inp_WheelManager::RequestReenumerate() { s_Reenumerate = 1; }

int inp_WheelManager::PendingCount() {
  WaitSema(m_RingLock);
  const int pending = m_Pending;
  SignalSema(m_RingLock);
  return pending;
}

void inp_WheelManager::Queue(int entry, int kind) {
  int& pending = m_Ring[entry];
  // An empty entry takes the command and counts one pending; a busy entry merges below and the
  // count is unchanged.
  if (pending == kNone) {
    pending = kind;
    ++m_Pending;
    return;
  }
  switch (kind) {
    // Stop replaces anything pending, including a queued send.
    case kStop:
      pending = kStop;
      break;
    case kStart:
      // Start over a send becomes start-then-send; over a stop or start it is a plain start.
      pending = pending == kSend || pending == kStartSend ? kStartSend : kStart;
      break;
    case kSend:
      // A send over a start becomes start-then-send; over a stop it is dropped, and over a pending
      // send nothing changes, since the block is copied only when served.
      if (pending == kStart) pending = kStartSend;
      break;
    default:
      break;
  }
}

void inp_WheelManager::ServeEntry() {
  WaitSema(m_RingLock);
  int entry = -1;
  // The scan starts one past the last served entry, so entries take turns: from position 3 with
  // entries 2 and 9 pending, 9 is served next, then 2.
  for (int i = 0; i < kRingSize; ++i) {
    m_RingPosition = (m_RingPosition + 1) % kRingSize;
    if (m_Ring[m_RingPosition] != kNone) {
      entry = m_RingPosition;
      break;
    }
  }
  if (entry < 0) {
    SignalSema(m_RingLock);
    return;
  }
  int kind = m_Ring[entry];
  // Start-then-send is split: the start goes out now and the entry stays pending as a send, so the
  // count is unchanged.
  if (kind == kStartSend) {
    m_Ring[entry] = kSend;
    kind = kStart;
  } else {
    m_Ring[entry] = kNone;
    --m_Pending;
  }
  // Entries 0 to 6 belong to wheel 0 and 7 to 13 to wheel 1.
  const int wheel = entry < 7 ? 0 : 1;
  // The read issued by the previous serve is collected here, before m_LastKind is replaced by the
  // new command.
  if (m_LastKind == kRead) {
    // mend: a read the kit refused or failed was copied as if it had delivered; only a
    // read that completed replaces the raw state.
    if (m_LastIssued && lgDevSync(LGDEV_SYNC_POLL) == LGDEV_OK) {
      WaitSema(m_StateLock);
      std::memcpy(m_RawState[m_LastWheel], m_ReadBuffer[m_LastWheel], sizeof m_RawState[m_LastWheel]);
      SignalSema(m_StateLock);
    }
  }
  m_LastKind = kind;
  m_LastWheel = wheel;
  int id = 0;
  // Entry 9 is wheel 1 slot 1; for a read (entry 0 or 7) the slot is -1 and not used.
  const int slot = entry % 7 - 1;
  if (kind != kRead) {
    // The block is copied into staging under the ring lock, so setters may rewrite it while the
    // asynchronous send runs.
    std::memcpy(m_Staging, m_EffectBlock[wheel][slot], sizeof m_Staging);
    id = m_EffectId[wheel][slot];
  }
  // Read under the ring lock, which CloseAll also holds while it resets the handles.
  const int handle = m_Handle[wheel];
  SignalSema(m_RingLock);

  WaitSema(m_KitLock);
  // host: the kit takes one asynchronous call at a time; a caller that serves the ring
  // while the worker's call still runs waits for it instead of losing its command.
  lgDevSync(LGDEV_SYNC_WAIT);
  int result = LGDEV_OK;
  switch (kind) {
    case kRead: result = lgDevARead(handle, 1, m_ReadBuffer[wheel]); break;
    case kSend: result = lgDevASetForceEffect(handle, id, m_Staging); break;
    case kStart: result = lgDevAStartForceEffect(handle, id); break;
    default: result = lgDevAStopForceEffect(handle, id); break;
  }
  // The next serve collects a read only if this call was accepted.
  m_LastIssued = result == LGDEV_OK;
  SignalSema(m_KitLock);
}

void inp_WheelManager::ServiceRing() {
  ServeEntry();
  // The wait runs after the kit lock is released.
  lgDevSync(LGDEV_SYNC_WAIT);
}

// Force effects.

bool inp_WheelManager::ValidSlot(int wheel, int slot) const {
  // Checks the range and the device, not that the slot holds an effect.
  return wheel >= 0 && wheel < kWheels && slot >= 0 && slot < kSlots && m_pDevice[wheel];
}

void inp_WheelManager::SetWord(int wheel, int slot, int word, int value) {
  const s32 v = value;
  // Word w is bytes 4w to 4w + 3 in host byte order; byte 0, in word 0, is the effect type, so
  // parameters start at word 1.
  std::memcpy(m_EffectBlock[wheel][slot] + 4 * word, &v, 4);
}

int inp_WheelManager::EffectWord(int wheel, int slot, int word) const {
  s32 v;
  std::memcpy(&v, m_EffectBlock[wheel][slot] + 4 * word, 4);
  return v;
}

template <class Fill>
int inp_WheelManager::Create(int wheel, Fill fill) {
  // Checked before any lock is taken.
  if (!m_pDevice[wheel]) return -1;
  WaitSema(m_KitLock);
  WaitSema(m_RingLock);
  int slot = 0;
  while (slot < kSlots && m_EffectId[wheel][slot] != 0) ++slot;
  if (slot < kSlots) {
    fill(slot);
    lgDevSync(LGDEV_SYNC_WAIT);
    // The kit writes the new effect's id into the slot's id.
    if (lgDevSetForceEffect(m_Handle[wheel], &m_EffectId[wheel][slot], m_EffectBlock[wheel][slot]) == LGDEV_OK) {
      ++m_EffectCount[wheel];
    } else {
      // On refusal the id is cleared so the slot stays free, and -1 is returned.
      m_EffectId[wheel][slot] = 0;
      slot = kSlots;
    }
  }
  SignalSema(m_RingLock);
  SignalSema(m_KitLock);
  return slot < kSlots ? slot : -1;
}

int inp_WheelManager::CreateType0Effect(int wheel) {
  return Create(wheel, [&](int s) {
    // Only byte 0 and words 1 to 8 are written; the rest of the block keeps what an earlier effect
    // in this slot left.
    m_EffectBlock[wheel][s][0] = 0;
    const int words[] = {-1, 0, 255, 90, 0, 0, 0, 255};
    for (int i = 0; i < 8; ++i) SetWord(wheel, s, 1 + i, words[i]);
  });
}

int inp_WheelManager::CreateType1Effect(int wheel) {
  return Create(wheel, [&](int s) {
    m_EffectBlock[wheel][s][0] = 1;
    const int words[] = {-1, 0, 25, 255, 90};
    for (int i = 0; i < 5; ++i) SetWord(wheel, s, 1 + i, words[i]);
  });
}

int inp_WheelManager::CreateEffect(int wheel, int type) {
  return Create(wheel, [&](int s) {
    // The type is cut to a byte: 258 stores 2.
    m_EffectBlock[wheel][s][0] = static_cast<u8>(type);
    const int words[] = {-1, 0, 255, 90, 50, 0, 100, 0, 0, 0, 255};
    for (int i = 0; i < 11; ++i) SetWord(wheel, s, 1 + i, words[i]);
  });
}

int inp_WheelManager::CreateType7Effect(int wheel) {
  return Create(wheel, [&](int s) {
    m_EffectBlock[wheel][s][0] = 7;
    const int words[] = {-1, 0, 0, 5, 255, 255, 50, 50};
    for (int i = 0; i < 8; ++i) SetWord(wheel, s, 1 + i, words[i]);
  });
}

// The caller holds the ring lock; wheel 1 slot 2 is entry 1 * 7 + 2 + 1 = 10.
void inp_WheelManager::QueueSend(int wheel, int slot) { Queue(wheel * 7 + slot + 1, kSend); }

void inp_WheelManager::SetEffectWord(int wheel, int slot, int v) {
  if (!ValidSlot(wheel, slot)) return;
  WaitSema(m_RingLock);
  SetWord(wheel, slot, 1, v);
  QueueSend(wheel, slot);
  SignalSema(m_RingLock);
}

void inp_WheelManager::SetEffectLevels(int wheel, int slot, int a, int b) {
  if (!ValidSlot(wheel, slot)) return;
  WaitSema(m_RingLock);
  SetWord(wheel, slot, 3, a);
  SetWord(wheel, slot, 4, b);
  QueueSend(wheel, slot);
  SignalSema(m_RingLock);
}

void inp_WheelManager::SetEffectParams3(int wheel, int slot, int a, int b, int c) {
  if (!ValidSlot(wheel, slot)) return;
  WaitSema(m_RingLock);
  SetWord(wheel, slot, 3, a);
  SetWord(wheel, slot, 4, b);
  SetWord(wheel, slot, 5, c);
  QueueSend(wheel, slot);
  SignalSema(m_RingLock);
}

void inp_WheelManager::SetEffectParams5(int wheel, int slot, int type, int a, int b, int c, int d, int e) {
  if (!ValidSlot(wheel, slot)) return;
  WaitSema(m_RingLock);
  const int values[] = {a, b, c, d, e};
  for (int i = 0; i < 5; ++i) SetWord(wheel, slot, 3 + i, values[i]);
  QueueSend(wheel, slot);
  SignalSema(m_RingLock);
}

void inp_WheelManager::SetEffectParams6(int wheel, int slot, int a, int b, int c, int d, int e, int f) {
  if (!ValidSlot(wheel, slot)) return;
  WaitSema(m_RingLock);
  // Words are written out of order: c to word 6, d to 5, e to 8, f to 7.
  SetWord(wheel, slot, 3, a);
  SetWord(wheel, slot, 4, b);
  SetWord(wheel, slot, 6, c);
  SetWord(wheel, slot, 5, d);
  SetWord(wheel, slot, 8, e);
  SetWord(wheel, slot, 7, f);
  QueueSend(wheel, slot);
  SignalSema(m_RingLock);
}

void inp_WheelManager::SetEffectParamsByType(int wheel, int slot, int a, int b, int c, int d) {
  if (!ValidSlot(wheel, slot)) return;
  // Type 0 takes a to d in words 5 to 8 and types 2 to 6 in words 8 to 11; any other type, 1 and 7
  // included, is left unchanged and nothing is queued.
  const int type = m_EffectBlock[wheel][slot][0];
  int first;
  if (type == 0) first = 5;
  else if (type >= 2 && type <= 6) first = 8;
  else return;
  WaitSema(m_RingLock);
  const int values[] = {a, b, c, d};
  for (int i = 0; i < 4; ++i) SetWord(wheel, slot, first + i, values[i]);
  QueueSend(wheel, slot);
  SignalSema(m_RingLock);
}

void inp_WheelManager::StartEffect(int wheel, int slot) {
  // Dropped, not deferred, while paused or with force off on this wheel.
  if (!ValidSlot(wheel, slot) || m_Paused || !m_ForceEnabled[wheel]) return;
  WaitSema(m_RingLock);
  Queue(wheel * 7 + slot + 1, kStart);
  SignalSema(m_RingLock);
}

void inp_WheelManager::StopEffect(int wheel, int slot) {
  if (!ValidSlot(wheel, slot)) return;
  WaitSema(m_RingLock);
  // Stops are queued even while paused.
  Queue(wheel * 7 + slot + 1, kStop);
  SignalSema(m_RingLock);
}

void inp_WheelManager::StopAllEffects(int wheel) {
  if (!ValidSlot(wheel, 0)) return;
  WaitSema(m_RingLock);
  // Only slots holding an effect get a stop.
  for (int slot = 0; slot < kSlots; ++slot)
    if (m_EffectId[wheel][slot] != 0) Queue(wheel * 7 + slot + 1, kStop);
  SignalSema(m_RingLock);
}

void inp_WheelManager::DestroyEffect(int wheel, int slot) {
  if (!ValidSlot(wheel, slot) || m_EffectId[wheel][slot] == 0) return;
  WaitSema(m_KitLock);
  WaitSema(m_RingLock);
  // Stop and destroy are synchronous kit calls, made once any asynchronous call has finished.
  lgDevSync(LGDEV_SYNC_WAIT);
  const int id = m_EffectId[wheel][slot];
  lgDevStopForceEffect(m_Handle[wheel], id);
  const int result = lgDevDestroyForceEffect(m_Handle[wheel], id);
  // mend: the slot was freed whatever the kit answered, so an effect the kit refused to
  // destroy lived on without a slot; it is kept now unless the kit destroyed it or no
  // longer knows it.
  if (result == LGDEV_OK || result == LGDEV_ERR_EFFECT || result == LGDEV_ERR_HANDLE) {
    m_EffectId[wheel][slot] = 0;
    --m_EffectCount[wheel];
    // A command still pending for the freed slot is dropped with it, so the worker never serves a
    // freed slot.
    int& entry = m_Ring[wheel * 7 + slot + 1];
    if (entry != kNone) {
      entry = kNone;
      --m_Pending;
    }
  }
  SignalSema(m_RingLock);
  SignalSema(m_KitLock);
}

void inp_WheelManager::DestroyAllEffects(int wheel) {
  // Free slots are skipped by DestroyEffect's own check.
  for (int slot = 0; slot < kSlots; ++slot) DestroyEffect(wheel, slot);
}

void inp_WheelManager::SetForceEnabled(int wheel, int on) {
  // Enabling sets strength 255 at once, even while paused.
  m_ForceEnabled[wheel] = on;
  SetForceStrength(wheel, on ? 255 : 0);
}

void inp_WheelManager::SetForcePause(int on) {
  // Pausing sets strength 0 on every wheel but keeps m_ForceEnabled, so unpausing restores 255
  // only where force is on; queued effects are not stopped.
  m_Paused = on ? 1 : 0;
  for (int wheel = 0; wheel < kWheels; ++wheel) {
    if (on) SetForceStrength(wheel, 0);
    else if (m_ForceEnabled[wheel]) SetForceStrength(wheel, 255);
  }
}

void inp_WheelManager::SetForceStrength(int wheel, int value) {
  // Property 3 carries the strength; without a device nothing is sent and the recorded strength
  // stays.
  if (!m_pDevice[wheel]) return;
  WaitSema(m_KitLock);
  // mend: the strength was booked even when the kit refused it; it now records only
  // what the wheel took.
  if (lgDevSetDeviceProperty(m_Handle[wheel], 3, value) == LGDEV_OK) m_Strength[wheel] = value;
  SignalSema(m_KitLock);
}
