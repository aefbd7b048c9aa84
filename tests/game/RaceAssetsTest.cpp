// Races in a row in one run: each loads the race's assets (the HUD's fonts and bitmaps
// among them), runs a drawn race with a player (whose one-player HUD the client makes)
// and unloads them. The texture cache and the VRAM slots are no fuller after the third
// race than after the first: nothing a race takes stays behind.
#include <gtest/gtest.h>

#include <functional>
#include <cstdint>
#include <string>

#include "core/files/RaceNames.h"
#include "core/memory/mem_Heap.h"
#include "game/app/game_Application.h"
#include "game/car/car_ShadowRenderer.h"
#include "game/car/fx_ListManager.h"
#include "game/car/whl_WheelRenderer.h"
#include "render/texture/TextureManager.h"
#include "render/texture/gfx_TextureCache.h"
#include "tests/game/GameMachine.h"
#include "tools/circuit/CircuitGenerator.h"
#include "world/sky/sky_NoiseMaps.h"
#include "world/weather/wx_Weather.h"

namespace {

int SlotsInUse() {
  int used = 0;
  for (gfx_TextureRecord* owner : g_TextureSlotOwner) used += owner != nullptr ? 1 : 0;
  return used;
}

TEST(RaceAssets, ThreeRacesLeaveTheTextureCacheAndTheSlotsNoFullerThanTheFirst) {
  testgame::OnGameMachine(0, "race_assets", [] {
    game_Application* app = g_GameApp;
    app->SetRender(1);
    int textures[3] = {};
    int slots[3] = {};
    char frames[] = "30";
    char cars[] = "2";
    char player[] = "player";
    char command[] = "runsession";
    std::string track = names::kCircuits[0];
    char* argv[] = {command, frames, track.data(), cars, player};
    for (int race = 0; race < 3; ++race) {
      app->LoadRaceAssets();
      app->CmdRunSession(5, argv);
      app->UnloadRaceAssets();
      textures[race] = gfx_TextureCache::Get()->Count();
      slots[race] = SlotsInUse();
    }
    EXPECT_LE(textures[2], textures[0]);
    EXPECT_LE(slots[2], slots[0]);
    EXPECT_EQ(textures[1], textures[2]);
  }, {.hudFiles = true});
}

// Two races of different tracks in one run: what a race makes of its own (its weather,
// the car-shadow renderer, the effect-list manager, the wheel renderer, the HUD display
// mode) goes with its assets, so the heap has as many free bytes after the second race
// as after the first, and the second track's weather draws new noise maps.
TEST(RaceAssets, TwoTracksInARowLeaveTheHeapAsTheFirstAndDrawNewNoiseMaps) {
  // The names of the disc's two circuits, made before the machine runs (the game's
  // heap serves what the machine's body allocates).
  const std::string kTracks[2] = {circuit::Generate(0).name, circuit::Generate(1).name};
  testgame::OnGameMachine(0, "race_assets_two", [&] {
    game_Application* app = g_GameApp;
    app->SetRender(1);
    int freeBytes[2] = {};
    std::uint64_t noise[2] = {};
    char frames[] = "20";
    char cars[] = "2";
    char player[] = "player";
    char command[] = "runsession";
    for (int race = 0; race < 2; ++race) {
      std::string name = kTracks[race];  // short: held in the string itself, not the heap
      char* argv[] = {command, frames, name.data(), cars, player};
      app->LoadRaceAssets();
      app->CmdRunSession(5, argv);
      ASSERT_TRUE(wx_Weather::Exists());
      // The track's noise map, hashed (FNV-1a): a copy would itself take the game's heap.
      const u8* map = sky_NoiseMaps::Get()->GetMap(0);
      noise[race] = 14695981039346656037ull;
      for (int i = 0; i < sky_NoiseMaps::kBytes; ++i) noise[race] = (noise[race] ^ map[i]) * 1099511628211ull;
      app->UnloadRaceAssets();
      EXPECT_FALSE(wx_Weather::Exists());
      EXPECT_EQ(car_ShadowRenderer::Made(), nullptr);
      EXPECT_EQ(fx_ListManager::Made(), nullptr);
      EXPECT_EQ(whl_WheelRenderer::Made(), nullptr);
      // The global heap's free bytes and the small-object heap's (inside one block of it).
      const mem_Heap& heap = Mem_GlobalHeap();
      const mem_Heap& small = Mem_SmallHeap();
      freeBytes[race] = heap.TotalBytes() - heap.AllocatedBytes() +
                        (small.IsInitialised() ? small.TotalBytes() - small.AllocatedBytes() : 0);
    }
    EXPECT_EQ(freeBytes[1], freeBytes[0]);
    EXPECT_NE(noise[1], noise[0]);
  }, {.hudFiles = true, .secondCircuit = 1});
}

}  // namespace
