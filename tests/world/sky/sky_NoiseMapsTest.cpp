#include "world/sky/sky_NoiseMaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/system/sys_StartUp.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
#include "world/weather/World_StartUp.h"
#include "world/weather/wx_Random.h"

namespace {

std::uint32_t Fnv(const u8* bytes, int size) {
  std::uint32_t h = 2166136261u;
  for (int i = 0; i < size; ++i) h = (h ^ bytes[i]) * 16777619u;
  return h;
}

// The mean absolute step between column x and column x + 1 (mod 256), over all rows.
double ColumnStep(const u8* m, int x) {
  double sum = 0;
  for (int y = 0; y < 256; ++y) sum += std::abs(m[y * 256 + x] - m[y * 256 + ((x + 1) & 255)]);
  return sum / 256;
}
double RowStep(const u8* m, int y) {
  double sum = 0;
  for (int x = 0; x < 256; ++x) sum += std::abs(m[y * 256 + x] - m[((y + 1) & 255) * 256 + x]);
  return sum / 256;
}

TEST(NoiseMaps, TileAreFixedByTheSeedAndRebuildFromWhereTheSequenceStands) {
  const host::RunResult r = host::RunMachine(host::MachineOptions{}, [] {
    Sys_StartUp();
    Render_StartUp();
    World_StartUp();
    wx_RandomRestore(20010, 0);
    const sky_NoiseMaps* maps = sky_NoiseMaps::Get();
    // Each map: two passes of 256 + 1,024 + 4,096 + 16,384 + 65,536 draws.
    EXPECT_EQ(wx_RandomCount(), 3u * 2u * 87296u);
    EXPECT_EQ(maps->GetMap(3), nullptr);
    std::vector<std::uint32_t> sums;
    for (int i = 0; i < 3; ++i) {
      const u8* m = maps->GetMap(i);
      sums.push_back(Fnv(m, sky_NoiseMaps::kBytes));
      // Across the edge the map runs on as smoothly as across the inner boundaries of
      // its coarse cells (every 16th column and row), where a map that did not wrap would
      // jump between unrelated values: it tiles.
      double inside = 0;
      for (int k = 15; k < 255; k += 16) inside += ColumnStep(m, k) + RowStep(m, k);
      inside /= 2 * 15;
      EXPECT_LT(ColumnStep(m, 255), 2.0 * inside) << "map " << i;
      EXPECT_LT(RowStep(m, 255), 2.0 * inside) << "map " << i;
    }
    EXPECT_EQ(sums, (std::vector<std::uint32_t>{2522450252u, 4125760600u, 3317188485u}));
    // A rebuild draws on: new maps, from the count where the first build left it.
    sky_NoiseMaps::Destroy();
    EXPECT_NE(Fnv(sky_NoiseMaps::Get()->GetMap(0), sky_NoiseMaps::kBytes), sums[0]);
    EXPECT_EQ(wx_RandomCount(), 6u * 2u * 87296u);
    sky_NoiseMaps::Destroy();
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
