// Fuzzes the track information reader ("tracks\skomaninf\<track>.bin"): any bytes load,
// and every sector time of the table then lies in 10..50 s.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/FuzzSupport.h"
#include "world/skinned/sko_Manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  fuzz::ServeFiles({{"tracks\\skomaninf\\fuzz.bin", data, size}});
  sko_Manager::Forget();
  sko_Manager::LoadInfo("fuzz");
  if (!sko_Manager::Get()->infoLoaded) __builtin_trap();
  for (const auto& row : sko_Manager::Get()->trackInfo.sectorTimes) {
    for (float t : row)
      if (!(t >= 10.0f && t <= 50.0f)) __builtin_trap();
  }
  return 0;
}
