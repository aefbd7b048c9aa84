// Races in a row in one run: each loads the race's assets (the HUD's fonts and bitmaps
// among them), runs a drawn race with a player (whose one-player HUD the client makes)
// and unloads them. The texture cache and the VRAM slots are no fuller after the third
// race than after the first: nothing a race takes stays behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/console/con_Console.h"
#include "core/files/RaceNames.h"
#include "core/files/fs_FileSystem.h"
#include "core/system/sys_StartUp.h"
#include "game/app/Game_StartUp.h"
#include "game/app/game_Application.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
#include "render/device/Renderer.h"
#include "render/texture/TextureManager.h"
#include "render/texture/gfx_TextureCache.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/sim_Setup.h"
#include "server/race/Server_StartUp.h"
#include "server/race/race_LapTracker.h"
#include "tests/support/DiscImage.h"
#include "tools/circuit/CircuitFiles.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/descriptions/DescriptionWriter.h"
#include "tools/descriptions/SetupWriter.h"
#include "tools/font/FontWriter.h"
#include "tools/hud/HudAtlas.h"
#include "tools/mkdisc/PackArchive.h"
#include "tools/model/CarModels.h"
#include "tools/model/WheelFiles.h"
#include "tools/track/CarShapes.h"
#include "tools/wad/PackWriter.h"
#include "world/weather/World_StartUp.h"

namespace {

int SlotsInUse() {
  int used = 0;
  for (gfx_TextureRecord* owner : g_TextureSlotOwner) used += owner != nullptr ? 1 : 0;
  return used;
}

TEST(RaceAssets, ThreeRacesLeaveTheTextureCacheAndTheSlotsNoFullerThanTheFirst) {
  iso::Tree disc;
  wad::PackWriter pack;
  descriptions::AddDescriptions(pack);
  descriptions::AddSetups(pack);
  track::AddCarShapes(pack);
  circuit::AddCircuits(pack, {circuit::Generate(0)});
  mkdisc::AddPackArchive(disc, pack);
  model::AddDemoModels(disc);
  model::AddWheelFiles(disc);
  font::AddDemoFonts(disc);
  hudfiles::AddHudFiles(disc);
  const std::string path = ::testing::TempDir() + "race_assets_" + std::to_string(getpid()) + ".iso";
  testsupport::WriteDiscWithModules(&disc, path);
  host::MachineOptions options;
  options.disc = path;
  const host::RunResult r = host::RunMachine(options, [&] {
    Sys_StartUp();
    Render_StartUp();
    World_StartUp();
    Server_StartUp();
    Game_StartUp();
    con_Console::Get()->Init();
    fs_FileSystem::Get().AddArchive(mkdisc::kPackArchiveName);
    Renderer::Get()->Init();
    ai_Tracking::RegisterHandler();
    race_LapTracker::RegisterHandler();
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
    Renderer::Get()->Shutdown();
    sim_Setup::Destroy();
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
  std::remove(path.c_str());
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
