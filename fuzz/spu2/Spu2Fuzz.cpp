// Fuzzes the sound processor model: every voice of both cores keyed on over sound memory
// filled from the input (any block headers: shifts 13-15, filters 5-7, any loop flags),
// the reverb writing its work area, then register writes from the input with runs in
// between. Byte 0 counts the writes; each is 5 bytes (offset, value, samples to run
// after it, all little-endian); the rest of the input fills sound memory from 0x5000
// (bytes). Two chips given the same input must make the same samples.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/spu2/Spu2.h"
#include "platform/spu2/Spu2Registers.h"

namespace {

using namespace host::spu2;

void Write32(Spu2& chip, std::uint32_t reg, std::uint32_t value) {
  chip.Write(reg, static_cast<std::uint16_t>(value >> 16));
  chip.Write(reg + 2, static_cast<std::uint16_t>(value));
}

std::vector<std::int16_t> Play(const std::uint8_t* data, std::size_t size) {
  Spu2 chip;
  chip.SetReporter([](const char*) {});
  std::size_t writes = size > 0 ? data[0] : 0;
  writes = std::min(writes, (size - (size > 0 ? 1 : 0)) / 5);
  const std::uint8_t* ops = data + 1;
  const std::size_t rest = size > 1 + 5 * writes ? size - 1 - 5 * writes : 0;
  constexpr std::uint32_t kBase = 0x2800;  // halfwords
  std::memcpy(chip.Memory() + kBase, ops + 5 * writes, std::min<std::size_t>(rest, (kMemoryHalfwords - kBase) * 2));
  for (std::uint32_t c = 0; c < 2; ++c) {
    const std::uint32_t core = c * kCoreStride;
    chip.Write(core + ATTR, 0x8080);
    chip.Write(core + MMIX, 0xFFF);
    for (int v = 0; v < kVoices; ++v) {
      const std::uint32_t voice = core + static_cast<std::uint32_t>(v) * 0x10;
      chip.Write(voice + VOLL, 0x3FFF);
      chip.Write(voice + VOLR, 0x4000 | 0x1234);
      chip.Write(voice + PITCH, static_cast<std::uint16_t>(0x400 + v * 0x2A0 + c * 0x55));
      chip.Write(voice + ADSR1, 0x000F);
      Write32(chip, core + kVoiceAddrs + static_cast<std::uint32_t>(v) * 0x0C + SSA, kBase + static_cast<std::uint32_t>(v + 24 * c) * 8);
    }
    for (std::uint32_t sw : {VMIXL, VMIXR, VMIXEL, VMIXER}) Write32(chip, core + sw, 0xFFFFFF);
    chip.Write(core + EEA, static_cast<std::uint16_t>(0xE + c));
    Write32(chip, core + ESA, (0xEu + c) << 16);
    for (int i = 0; i < kReverbAddrCount; ++i)
      Write32(chip, core + kReverbAddrs + static_cast<std::uint32_t>(i) * 4, static_cast<std::uint32_t>(i * 997 + 100));
    const std::uint32_t vols = kCoreVolumes + c * kCoreVolumeStride;
    for (int r = 0; r < kCoreVolumeCount; ++r) chip.Write(vols + static_cast<std::uint32_t>(r) * 2, 0x5000);
    Write32(chip, core + KON, 0xFFFFFF);
  }
  std::vector<std::int16_t> out;
  std::vector<std::int16_t> frames(2 * 256);
  for (std::size_t i = 0; i < writes; ++i) {
    const std::uint8_t* op = ops + 5 * i;
    chip.Write(static_cast<std::uint32_t>(op[0] | op[1] << 8) % 0x900, static_cast<std::uint16_t>(op[2] | op[3] << 8));
    chip.Run(op[4], frames.data());
    out.insert(out.end(), frames.begin(), frames.begin() + 2 * op[4]);
  }
  frames.resize(2 * 2048);
  chip.Run(2048, frames.data());
  out.insert(out.end(), frames.begin(), frames.end());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (Play(data, size) != Play(data, size)) __builtin_trap();
  return 0;
}
