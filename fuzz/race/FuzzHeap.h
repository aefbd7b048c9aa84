// The heap the readers allocate from: console memory mapped once per fuzzing process.
#pragma once

#include <string>

#include "core/memory/mem_Heap.h"
#include "platform/mem/ConsoleMemory.h"

inline void FuzzHeapOnce() {
  static bool mapped = false;
  if (mapped) return;
  std::string error;
  if (!host::MapConsoleMemory(&error)) __builtin_trap();
  host::ClearConsoleMemory();
  Mem_StartUp();
  mapped = true;
}
