// Fuzzes the wheel model's block table: every block it accepts lies inside the input.
#include <cstddef>
#include <cstdint>

#include "game/car/whl_WheelRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  whl_WheelModel model;
  if (!whl_ReadWheelModel(data, static_cast<std::uint32_t>(size), model, "fuzz")) return 0;
  for (const auto& level : model.blocks) {
    for (const whl_WheelModel::Block& b : level) {
      if (b.offset > size || b.size > size - b.offset || b.size % 16 != 0) __builtin_trap();
    }
  }
  return 0;
}
