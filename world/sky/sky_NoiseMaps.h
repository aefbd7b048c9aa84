// Three tileable 256 x 256 maps of byte noise, made from the weather's random source
// when first asked for. The clouds build their images from maps 0 and 1; the landscape
// copies map 0 into the scene's light grid and samples it by vertex position to vary
// its vertex colours. Every build draws new maps (the source is not re-seeded).
//
// A map is 65,536 bytes, row-major: the byte at column x, row y is at y x 256 + x. Each
// map sums two fractal passes: a coarse grid of random cells, refined four times by a
// wrapping 3 x 3 binomial smoothing plus noise of halving amplitude. Neighbourhood reads
// wrap at the edges, so the maps tile. Sums and refined values wrap to 8 bits rather
// than saturate, as the maps have always been made (a few bright cells go dark).
#pragma once

#include "platform/ee/eetypes.h"

class sky_NoiseMaps {
 public:
  static constexpr int kSize = 256;
  static constexpr int kBytes = kSize * kSize;
  static constexpr int kMapCount = 3;

  // The singleton; the first call generates all three maps.
  static sky_NoiseMaps* Get();
  // Deletes the maps and the scratch maps; the next Get builds new ones. A call without
  // maps does nothing.
  static void Destroy();
  // host: forgets the previous machine's maps (dropped, not freed). On the world's
  // start-up list.
  static void ForgetMachine();

  // Map i (0-2); null for another index.
  const u8* GetMap(int i) const;

 private:
  sky_NoiseMaps();
  ~sky_NoiseMaps();
  sky_NoiseMaps(const sky_NoiseMaps&) = delete;
  sky_NoiseMaps& operator=(const sky_NoiseMaps&) = delete;

  // One output map: two noise passes combined with their weights.
  void Generate(u8* out, int gridA, int ampA, int gridB, int ampB, float weightA, float weightB);

  u8 m_Maps[kMapCount][kBytes];
};
