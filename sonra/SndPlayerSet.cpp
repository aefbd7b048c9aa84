#include "sonra/SndPlayerSet.h"

#include <cstring>

#include "sonra/SndIopMem.h"
#include "sonra/SndRaceState.h"

SndPlayerSet* SndPlayerSet_Create(int player, int slots, SndVoiceSet* voices, int) {
  auto* set = static_cast<SndPlayerSet*>(SndIopMem_Alloc(sizeof(SndPlayerSet)));
  if (set == nullptr) return nullptr;
  std::memset(set, 0, sizeof *set);
  set->listener.followedCar = -1;
  set->followed.player = player;
  set->slotCount = slots;
  set->voices = voices;
  set->rainLevel = -1;
  return set;
}

void SndPlayerSet_Destroy(SndPlayerSet* set) {
  if (set != nullptr) SndIopMem_Free(set);
}

void SndPlayerSet_Start(SndPlayerSet* set) { set->started = 1; }
void SndPlayerSet_Stop(SndPlayerSet* set) { set->started = 0; }
void SndPlayerSet_Reset(SndPlayerSet* set) { set->started = 0; }
void SndPlayerSet_Update(SndPlayerSet*, SndRaceState*) {}
