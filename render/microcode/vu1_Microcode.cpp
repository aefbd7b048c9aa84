// The VU1 microcode image, its upload chain, the program table, and the registration of
// the image with the VU1 model.
#include "render/microcode/vu1_Microcode.h"

#include <array>

#include "render/microcode/vu1_Programs_local.h"

namespace {

using host::vu::MicroEntry;

#define VU1_KIND_ENTRIES(I)                                 \
  MicroEntry{vu1::kKinds[I].main - 8, vu1::WorldSetUpEntry<I>}, \
      MicroEntry{vu1::kKinds[I].main - 3, vu1::ObjectSetUpEntry<I>}, \
      MicroEntry{vu1::kKinds[I].main, vu1::MainEntry<I>},          \
      MicroEntry{vu1::StopAddress(vu1::kKinds[I]), vu1::BatchEntry<I>}

// Every address at which a program may start or go on.
constexpr MicroEntry kEntries[] = {
    VU1_KIND_ENTRIES(0), VU1_KIND_ENTRIES(1), VU1_KIND_ENTRIES(2), VU1_KIND_ENTRIES(3),
    VU1_KIND_ENTRIES(4), VU1_KIND_ENTRIES(5), VU1_KIND_ENTRIES(6), VU1_KIND_ENTRIES(7),
    VU1_KIND_ENTRIES(8), VU1_KIND_ENTRIES(9), VU1_KIND_ENTRIES(10),
    MicroEntry{vu1::kKind7Entry, vu1::PassThrough},
    MicroEntry{kVu1_EntryPassThrough, vu1::PassThrough},
    MicroEntry{kVu1_EntryRegisterPatch, vu1::RegisterPatch},
    MicroEntry{kVu1_EntryNothing, vu1::Nothing},
    MicroEntry{kVu1_EntryFixedStrip, vu1::FixedStrip},
    MicroEntry{kVu1_EntryModelList, vu1::ModelList},
};

#undef VU1_KIND_ENTRIES

// Where each program's code begins, in address order; region r runs from kRegions[r] to
// the next start. 100-660 holds the clipping code the clipping variants share.
constexpr std::uint32_t kRegions[] = {0,    45,   100,  661,  727,  797,  947,  1089, 1230,
                                      1377, 1466, 1519, 1569, 1701, 1912, 1934, 1964};

constexpr std::uint32_t RegionOf(std::uint32_t address) {
  std::uint32_t region = 0;
  for (std::uint32_t r = 0; r < std::size(kRegions); ++r) {
    if (kRegions[r] <= address) region = r;
  }
  return region;
}

constexpr bool IsEntry(std::uint32_t address) {
  for (const MicroEntry& e : kEntries) {
    if (e.address == address) return true;
  }
  return false;
}

constexpr std::uint32_t kUpperWord = 0x314d5556;

constexpr std::uint64_t Instruction(std::uint32_t address) {
  const std::uint32_t lower = (IsEntry(address) ? 0x80000000u : 0u) | RegionOf(address) << 16 | address;
  return lower | std::uint64_t{kUpperWord} << 32;
}

constexpr std::array<std::uint64_t, kVu1_MicrocodeInstructions> MakeImage() {
  std::array<std::uint64_t, kVu1_MicrocodeInstructions> code{};
  for (std::uint32_t a = 0; a < kVu1_MicrocodeInstructions; ++a) code[a] = Instruction(a);
  return code;
}

constexpr std::array<std::uint64_t, kVu1_MicrocodeInstructions> kImage = MakeImage();

constexpr std::uint32_t kBlock = 256;  // instructions per MPG packet

constexpr std::array<std::uint32_t, kVu1_MicrocodeQwords * 4> MakeChain() {
  std::array<std::uint32_t, kVu1_MicrocodeQwords * 4> words{};
  // mend: the chain's END tag used to announce 0x3dd quadwords, half a quadword short of
  // its eight MPG packets, so the last instruction's two words were left to the next
  // chain that VIF1 read; the count now covers the whole body, padded with NOPs.
  words[0] = kVu1_MicrocodeBodyQwords | 7u << 28;  // END
  std::uint32_t at = 4;                            // the tag's two VIF words stay NOPs
  for (std::uint32_t start = 0; start < kVu1_MicrocodeInstructions; start += kBlock) {
    const std::uint32_t count =
        kVu1_MicrocodeInstructions - start < kBlock ? kVu1_MicrocodeInstructions - start : kBlock;
    words[at++] = 0;                                           // NOP: the code starts 8-byte aligned
    words[at++] = 0x4a000000u | (count & 0xff) << 16 | start;  // MPG (NUM 0 means 256)
    for (std::uint32_t i = 0; i < count; ++i) {
      words[at++] = static_cast<std::uint32_t>(kImage[start + i]);
      words[at++] = static_cast<std::uint32_t>(kImage[start + i] >> 32);
    }
  }
  return words;  // the rest are NOPs
}

constexpr host::vu::MicroImage kMicroImage = {"vu1 microcode", 0, kImage, kEntries};

// host: the image and its routines are registered once, when the program starts; the
// VU1 model then runs them only while micro memory holds exactly this image.
[[maybe_unused]] const bool kRegistered = (host::vu::RegisterMicroImage(1, kMicroImage), true);

}  // namespace

alignas(16) constinit const std::array<std::uint32_t, kVu1_MicrocodeQwords * 4> vu1_Microcode = MakeChain();

std::uint64_t vu1_MicrocodeInstruction(std::uint32_t address) {
  return address < kVu1_MicrocodeInstructions ? kImage[address] : 0;
}

std::uint32_t vu1_MicrocodeRegion(std::uint32_t address) { return RegionOf(address); }

const std::int32_t vu1_ProgramTable[48] = {
    // main entries, kind 0 to 7, variant 0 and 1
    8, 53, 1097, 1238, 735, 955, 669, 805, 1385, 1385, 1527, 1527, 1474, 1474, 1912, 1912,
    // object set-up: main - 3
    5, 50, 1094, 1235, 732, 952, 666, 802, 1382, 1382, 1524, 1524, 1471, 1471, 1912, 1912,
    // world set-up: main - 8
    0, 45, 1089, 1230, 727, 947, 661, 797, 1377, 1377, 1519, 1519, 1466, 1466, 1912, 1912};
