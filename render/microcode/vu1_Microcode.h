// The VU1 microcode: the image the render device uploads once at start-up, the entry
// addresses of its programs, and the program table of the render queue.
//
// Programs (main entry E; each kind also has an object set-up entry at E - 3 and a world
// set-up entry at E - 8 that fall into E):
//   kind 0 transform          8 / 53 (without / with clipping)
//   kind 1 lit                1097 / 1238
//   kind 2 reflection, facing 735 / 955
//   kind 3 reflection         669 / 805
//   kind 4 sprites            1385
//   kind 5 coloured strips    1527
//   kind 6 textured strips    1474
//   kind 7 pass-through       1912 (all three entries)
// A main entry selects its program and stops; every batch that follows is started with
// MSCNT, processed, kicked to the GS through PATH1, and the program stops again where
// the next MSCNT goes on. Utility entries, started with MSCAL: 1914 (send a block of GS
// register writes), 1934 (the same after patching TEX1's K), 1965 (nothing), 1569 (the
// fixed-layout strip of model lists) and 1701 (a model-list batch).
//
// host: the programs are C++ routines (vu1_Programs_*.cpp) registered with the VU1
// model together with this image; a start runs the routine of its entry only when micro
// memory holds this very image, so a chain that never uploaded it, or uploaded other
// code, stops with a device fault as the console would have run garbage.
#pragma once

#include <array>
#include <cstdint>

// The image: 1971 instructions at micro-memory addresses 0 to 1970. The instructions
// are this build's own encoding (the programs themselves are C++): the instruction at
// address a has the lower word a | region << 16, with bit 31 set where a program
// entry starts, and the upper word 0x314d5556; region numbers the program the address
// belongs to, in address order (vu1_MicrocodeRegion).
inline constexpr std::uint32_t kVu1_MicrocodeInstructions = 1971;

// The instruction the image holds at address (0 to 1970).
std::uint64_t vu1_MicrocodeInstruction(std::uint32_t address);

// The region (program) number of an address of the image.
std::uint32_t vu1_MicrocodeRegion(std::uint32_t address);

// The image as a DMA chain for VIF1, as the program file holds it: one END tag whose
// two VIF words are NOPs, then eight MPG packets, each behind a NOP, that load 256
// instructions at 0, 256, ... 1536 and 179 at 1792, padded with NOPs to a whole
// quadword. The tag's QWC covers everything after the tag. The render device copies the
// chain into console memory (16-byte aligned) and sends it on DMA channel 1 in source
// chain mode with tag transfer.
inline constexpr std::uint32_t kVu1_MicrocodeBodyQwords = 990;
inline constexpr std::uint32_t kVu1_MicrocodeQwords = 1 + kVu1_MicrocodeBodyQwords;
alignas(16) extern const std::array<std::uint32_t, kVu1_MicrocodeQwords * 4> vu1_Microcode;

// The render queue's program table: for kind k and variant v, entry 2k + v is the main
// entry E, entry 16 + 2k + v is E - 3 and entry 32 + 2k + v is E - 8 (kind 7: 1912 in
// all three).
inline constexpr int kVu1_ProgramKinds = 8;
extern const std::int32_t vu1_ProgramTable[48];

// The entries that send a block of GS register writes, by model-list program number
// 1 and 2 (index 0 and 1): 1914 unchanged, 1934 with the TEX1 patch.
inline constexpr std::uint32_t vu1_GsRegisterBlock[2] = {1914, 1934};
// The model-list programs, by program number 3 and 4 (index 0 and 1).
inline constexpr std::uint32_t vu1_ModelListPrograms[2] = {1569, 1701};

inline constexpr std::uint32_t kVu1_EntryPassThrough = 1914;
inline constexpr std::uint32_t kVu1_EntryRegisterPatch = 1934;
inline constexpr std::uint32_t kVu1_EntryNothing = 1965;
inline constexpr std::uint32_t kVu1_EntryFixedStrip = 1569;
inline constexpr std::uint32_t kVu1_EntryModelList = 1701;
