// Races in a row in one run: each loads the race's assets (the HUD's fonts and bitmaps
// among them), runs a drawn race with a player (whose one-player HUD the client makes)
// and unloads them. The texture cache and the VRAM slots are no fuller after the third
// race than after the first: nothing a race takes stays behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/files/RaceNames.h"
#include "game/app/game_Application.h"
#include "render/texture/TextureManager.h"
#include "render/texture/gfx_TextureCache.h"
#include "tests/game/GameMachine.h"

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

}  // namespace
