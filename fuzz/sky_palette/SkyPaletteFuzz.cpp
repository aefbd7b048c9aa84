// Fuzzes the sky palette reader ("colstestsky.pal"): any bytes give six colours in 0-1,
// from the file when it holds a whole palette, the default sky's otherwise.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/FuzzSupport.h"
#include "world/sky/sky_Dome.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  fuzz::ServeFiles({{"tracks\\textures\\clouddata\\colstestsky.pal", data, size}});
  sky_Dome* dome = sky_Dome::Get();
  for (int i = 0; i < 6; ++i) {
    const float* c = dome->GetPaletteColour(i);
    for (int k = 0; k < 3; ++k)
      if (!(c[k] >= 0.0f && c[k] <= 1.0f)) __builtin_trap();
    if (size >= 768 && c[0] != static_cast<float>(data[3 * i]) / 255.0f) __builtin_trap();
  }
  sky_Dome::Destroy();
  return 0;
}
