// Races in a row in one run: each loads the race's assets (the HUD's fonts and bitmaps
// among them), runs a drawn race with a player (whose one-player HUD the client makes)
// and unloads them. The texture cache and the VRAM slots are no fuller after the third
// race than after the first: nothing a race takes stays behind.
#include <gtest/gtest.h>

#include <functional>
#include <strings.h>
#include <cstdint>
#include <string>

#include "core/files/RaceNames.h"
#include "core/input/inp_PadManager.h"
#include "core/memory/mem_Heap.h"
#include "game/app/game_Application.h"
#include "game/car/car_ShadowRenderer.h"
#include "game/car/fx_ListManager.h"
#include "game/car/whl_WheelRenderer.h"
#include "hud/display/hud_DisplayMode.h"
#include "platform/machine/EeGameCode.h"
#include "platform/pad/PadHost.h"
#include "render/camera/cam_Manager.h"
#include "render/camera/cam_Orbiter.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/texture/TextureManager.h"
#include "render/texture/gfx_TextureCache.h"
#include "tests/game/GameMachine.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tv/caption/tv_CaptionBitmaps.h"
#include "world/sky/sky_NoiseMaps.h"
#include "world/weather/wx_Weather.h"

namespace {

constexpr const char* kClassicBits = "skins\\textures\\hud\\classicbits.tga";

// Whether the texture cache holds a record of name (a name compared without case).
bool Cached(const char* name) {
  const gfx_TextureCache* cache = gfx_TextureCache::Get();
  for (int i = 0; i < cache->Count(); ++i)
    if (strcasecmp(cache->RecordAt(i).name, name) == 0) return true;
  return false;
}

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
// as after the first (the small-object heap as many blocks held), and the second track's
// weather draws new noise maps. What a race
// leaves in the HUD and the input goes too: the TV captions' bitmaps, the cameras saved
// on the stack, and the pad's motors (zero at the next frame's end).
TEST(RaceAssets, TwoTracksInARowLeaveTheHeapAsTheFirstAndDrawNewNoiseMaps) {
  // The names of the disc's two circuits, made before the machine runs (the game's
  // heap serves what the machine's body allocates).
  const std::string kTracks[2] = {circuit::Generate(0).name, circuit::Generate(1).name};
  testgame::OnGameMachine(0, "race_assets_two", [&] {
    game_Application* app = g_GameApp;
    app->SetRender(1);
    {
      host::HostCodeScope scope;
      host::pad::AttachPad(0, 7);
    }
    inp_PadManager* pads = inp_PadManager::Get();
    cam_Manager* cameras = cam_Manager::Get();
    cam_Orbiter* orbiter = new cam_Orbiter;
    cameras->Add(orbiter);
    int freeBytes[2] = {};
    int smallBlocks[2] = {};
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
      // The race's leftovers: a saved camera, the captions' bitmaps, a running motor.
      cameras->Select(orbiter);
      cameras->PushCamera(0);
      ASSERT_EQ(cameras->GetSavedDepth(), 1);
      tv_LoadCaptionBitmaps();
      ASSERT_TRUE(Cached(kClassicBits));
      ASSERT_NE(hud_DisplayMode::Made(), nullptr);
      ASSERT_NE(pads->Device(0), nullptr) << "the pad opened in the race";
      pads->SetPortVibration(0, 1);
      pads->SetMotor(0, 1, 180);
      pads->SendActuators(0);
      ASSERT_EQ(host::pad::View(0).values[1], 180);
      app->UnloadRaceAssets();
      RenderDevice_EndFrame(1, 0);
      EXPECT_EQ(cameras->GetSavedDepth(), 0);
      EXPECT_FALSE(Cached(kClassicBits));
      EXPECT_EQ(hud_DisplayMode::Made(), nullptr);
      EXPECT_EQ(host::pad::View(0).values[1], 0);
      EXPECT_FALSE(wx_Weather::Exists());
      EXPECT_EQ(car_ShadowRenderer::Made(), nullptr);
      EXPECT_EQ(fx_ListManager::Made(), nullptr);
      EXPECT_EQ(whl_WheelRenderer::Made(), nullptr);
      // The global heap's free bytes, and the blocks the small-object heap (inside one
      // block of it) holds: a small block given back and taken again in each race (the
      // input queue's, the orbiter's console entries) may land where the remainder is
      // too small to split off, so its bytes, not its count, depend on where the race's
      // own blocks lay.
      const mem_Heap& heap = Mem_GlobalHeap();
      const mem_Heap& small = Mem_SmallHeap();
      freeBytes[race] = heap.TotalBytes() - heap.AllocatedBytes();
      smallBlocks[race] = small.IsInitialised() ? small.AllocatedChunks() : 0;
    }
    EXPECT_EQ(freeBytes[1], freeBytes[0]);
    EXPECT_EQ(smallBlocks[1], smallBlocks[0]);
    EXPECT_NE(noise[1], noise[0]);
    cameras->Remove(orbiter);
    delete orbiter;
  }, {.hudFiles = true, .secondCircuit = 1, .tvBitmaps = true});
}

}  // namespace
