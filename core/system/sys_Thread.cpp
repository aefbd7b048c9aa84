#include "core/system/sys_Thread.h"

#include <cstdint>
#include <cstdio>
#include <map>

#include "core/memory/mem_Heap.h"
#include "platform/ee/MakeSema.h"
#include "platform/ee/eekernel.h"

const int sys_Thread::kPriorities[kClassCount] = {63, 48, 33, 32, 31, 30, 29};

namespace {

struct Slot {
  std::uint8_t* stack;
  sys_Thread* owner;
  int threadId;
  int joinSema;
};

Slot g_Slots[sys_Thread::kSlotCount];
int g_InUse[sys_Thread::kSlotCount];
int g_PoolLock = -1;
int g_RoundRobin = 0;
int g_LiveCount = 0;
std::map<sys_Thread*, int>* g_SlotMap = nullptr;

}  // namespace

void sys_Thread::StartUp() {
  // host: a new machine starts with fresh console memory, so whatever the previous
  // machine of this process left in the pool is forgotten, not released.
  g_SlotMap = new std::map<sys_Thread*, int>;
  for (int& f : g_InUse) f = 0;
  g_RoundRobin = 0;
  g_LiveCount = 0;
  // host: the console kept the slots' stacks in the program's static data, which is
  // console memory there; here static data is host memory, so the stacks are taken
  // from the heap once per machine.
  auto* stacks = static_cast<std::uint8_t*>(Mem_Alloc(kSlotCount * kStackSize));
  for (int i = 0; i < kSlotCount; ++i) g_Slots[i] = {stacks + i * kStackSize, nullptr, -1, -1};
  g_PoolLock = MakeSema(1, 1);
  ChangeThreadPriority(GetThreadId(), kPriorities[kMainThreadClass]);
}

void sys_Thread::Shutdown() {
  std::printf("%d threads alive..\n", g_LiveCount);
  ChangeThreadPriority(GetThreadId(), 0);
  DeleteSema(g_PoolLock);
}

int sys_Thread::LiveCount() { return g_LiveCount; }

sys_Thread::sys_Thread(int priorityClass) : m_Running(0), m_PriorityClass(priorityClass) {
  ++g_LiveCount;
}

sys_Thread::~sys_Thread() {
  if (g_SlotMap) {
    auto it = g_SlotMap->find(this);
    if (it != g_SlotMap->end()) {
      const int slot = it->second;
      ++g_RoundRobin;
      WaitSema(g_PoolLock);
      g_InUse[slot] = 0;
      SignalSema(g_PoolLock);
      // The join semaphore is deleted here, once: Run's end has signalled it, and
      // owners join before they destroy the thread.
      DeleteSema(g_Slots[slot].joinSema);
      g_Slots[slot].joinSema = -1;
      g_Slots[slot].owner = nullptr;
      g_SlotMap->erase(it);
    }
  }
  --g_LiveCount;
}

int sys_Thread::Start() {
  WaitSema(g_PoolLock);
  int slot = -1;
  for (int i = 0; i < kSlotCount; ++i) {
    const int k = (g_RoundRobin + i) % kSlotCount;
    if (!g_InUse[k]) {
      g_InUse[k] = 1;
      slot = k;
      break;
    }
  }
  SignalSema(g_PoolLock);
  if (slot < 0) return -1;

  Slot& s = g_Slots[slot];
  s.owner = this;
  s.joinSema = MakeSema(0, 1);
  ThreadParam param{};
  param.func = &sys_Thread::Entry;
  param.stack = s.stack;
  param.stackSize = kStackSize;
  param.gpReg = nullptr;  // host: there is no global-pointer register
  param.initPriority = kPriorities[m_PriorityClass];
  s.threadId = CreateThread(&param);
  (*g_SlotMap)[this] = slot;
  return StartThread(s.threadId, reinterpret_cast<void*>(static_cast<std::intptr_t>(slot)));
}

void sys_Thread::Entry(void* arg) {
  Slot& s = g_Slots[reinterpret_cast<std::intptr_t>(arg)];
  sys_Thread* owner = s.owner;
  owner->m_Running = 1;
  owner->Run();
  owner->m_Running = 0;
  SignalSema(s.joinSema);
  ExitDeleteThread();
}

void sys_Thread::Join() {
  if (!m_Running) return;
  const int slot = GetSlot();
  if (slot >= 0) WaitSema(g_Slots[slot].joinSema);
}

void sys_Thread::SetPriority(int priorityClass) {
  m_PriorityClass = priorityClass;
  const int slot = GetSlot();
  if (slot >= 0) ChangeThreadPriority(g_Slots[slot].threadId, kPriorities[m_PriorityClass]);
}

void sys_Thread::Yield() { RotateThreadReadyQueue(kPriorities[m_PriorityClass]); }

int sys_Thread::GetSlot() const {
  if (!g_SlotMap) return -1;
  auto it = g_SlotMap->find(const_cast<sys_Thread*>(this));
  return it == g_SlotMap->end() ? -1 : it->second;
}
