// A main-processor semaphore made in one call: the count it starts with and its maximum,
// no attributes. The game's code and the host layer make their semaphores through it; a
// lock is MakeSema(1, 1). -> the semaphore's id, or -1 (see CreateSema).
#pragma once

#include "platform/ee/eekernel.h"

inline int MakeSema(int initial, int maximum) {
  SemaParam param{};
  param.init_count = initial;
  param.max_count = maximum;
  return CreateSema(&param);
}
