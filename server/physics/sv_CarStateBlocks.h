// The cars' state blocks: one array of 23 blocks of 704 bytes (16192 bytes), one block
// per car of the set-up's pool, holding what the car's integration reads and writes
// every sub-step (the block's layout belongs to the car). For the step's sub-steps
// (from the first sub-step's car integration to the last one's) the simulator copies the
// whole array into the processor's 16 KB scratchpad by DMA (channel 9) and back
// (channel 8); while it is there, every block is read and written in the scratchpad, so
// a car always asks for its block's present address (Block).
//
// The array is made in console memory on first use and freed with the server.
#pragma once

#include <cstdint>

#include "platform/mem/ConsoleMemory.h"

class sv_CarStateBlocks {
 public:
  static constexpr int kBlockCount = 23;
  static constexpr int kBlockBytes = 704;
  static constexpr int kBytes = kBlockCount * kBlockBytes;  // 16192
  static constexpr int kQuadwords = kBytes / 16;             // 1012

  // The next block not yet taken (0, 1, ...), made zero; -1 when all 23 are taken. Makes
  // the array on first use.
  static int TakeBlock();
  // Where block index lies now: in the scratchpad while the blocks are there, else in
  // the array. Null for an index outside 0..22 or before the array is made.
  static void* Block(int index) {
    if (s_pBlocks == nullptr || index < 0 || index >= kBlockCount) return nullptr;
    std::uint8_t* base =
        s_InScratchpad ? reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(host::kScratchpadBase)) : s_pBlocks;
    return base + index * kBlockBytes;
  }
  static bool InScratchpad() { return s_InScratchpad; }

  // Writes the data cache back, sends the array to scratchpad offset 0 on the
  // to-scratchpad channel and waits (at most 1000 polls); the blocks are then read in
  // the scratchpad. A transfer that cannot start leaves them in memory.
  static void ToScratchpad();
  // The same back on the from-scratchpad channel; the blocks are in memory again.
  static void FromScratchpad();

  // Frees the array; every block is free again.
  static void Free();
  // host: forgets the previous machine's array (it lay in that machine's memory). On the
  // server's start-up list.
  static void ForgetMachine();

 private:
  static std::uint8_t* s_pBlocks;
  static int s_Taken;
  static bool s_InScratchpad;
};
