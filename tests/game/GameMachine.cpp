/*
 * Builds a disc image for a game test and runs a body on a host machine booted from it.
 * OnGameMachine writes descriptions, setups, car shapes, generated circuits with their landscapes
 * and any optional DiscContents into one pack and onto the disc, boots, registers the track-event
 * handlers, runs body, then tears the renderer and simulation setup down. OnStartedMachine builds
 * no disc tree and only runs the four start-up lists and console init. In both, a gtest failure
 * turns the run's status into 1.
 */
#include "tests/game/GameMachine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/console/con_Console.h"
#include "core/files/fs_FileSystem.h"
#include "core/system/sys_StartUp.h"
#include "game/app/Game_StartUp.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
#include "render/device/Renderer.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/sim_Setup.h"
#include "server/race/race_LapTracker.h"
#include "tests/support/DiscImage.h"
#include "tools/sound/DemoSounds.h"
#include "tools/circuit/CircuitFiles.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/descriptions/DescriptionWriter.h"
#include "tools/descriptions/SetupWriter.h"
#include "tools/font/FontWriter.h"
#include "tools/frontend/CardIcon.h"
#include "tools/hud/HudAtlas.h"
#include "tools/landscape/LandscapeGenerator.h"
#include "tools/mkdisc/PackArchive.h"
#include "tools/model/CarModels.h"
#include "tools/model/WheelFiles.h"
#include "tools/track/CarShapes.h"
#include "tools/tv/TvPictures.h"
#include "tools/wad/PackWriter.h"
#include "world/weather/World_StartUp.h"

namespace testgame {

host::RunResult OnGameMachine(int c, const char* stem, const std::function<void()>& body, DiscContents contents,
                              int status) {
  iso::Tree disc;
  wad::PackWriter pack;
  descriptions::AddDescriptions(pack);
  descriptions::AddSetups(pack);
  track::AddCarShapes(pack);
  std::vector<circuit::Circuit> circuits = {circuit::Generate(c)};
  // circuits[0] is always circuit c and circuits[1] the second one, which the landscape call below
  // relies on.
  if (contents.secondCircuit >= 0) circuits.push_back(circuit::Generate(contents.secondCircuit));
  circuit::AddCircuits(pack, circuits);
  // Each circuit's landscape: a track whose landscape does not load stops the program.
  landscape::AddLandscape(pack, circuits[0], c);
  if (contents.secondCircuit >= 0) landscape::AddLandscape(pack, circuits[1], contents.secondCircuit);
  // The TV bitmaps also go into the pack, so they must be added before the pack is written to the
  // disc on the next line.
  if (contents.tvBitmaps) tvfiles::AddTvBitmaps(disc, pack);
  mkdisc::AddPackArchive(disc, pack);
  model::AddDemoModels(disc);
  model::AddWheelFiles(disc);
  if (contents.hudFiles) {
    font::AddDemoFonts(disc);
    hudfiles::AddHudFiles(disc);
  }
  if (contents.sounds) sound::AddDemoSounds(disc);
  if (contents.cardIcon) fedata::AddCardIcon(disc);
  const host::RunResult r = testsupport::RunMachineWithDisc(stem, &disc, {}, [&] {
    RunModuleStartups();
    con_Console::Get()->Init();
    // Mounted under the same name the pack was written with; without it the pack's files cannot be
    // loaded.
    fs_FileSystem::Get().AddArchive(mkdisc::kPackArchiveName);
    Renderer::Get()->Init();
    ai_Tracking::RegisterHandler();
    race_LapTracker::RegisterHandler();
    body();
    Renderer::Get()->Shutdown();
    sim_Setup::Destroy();
    // HasFailure covers any failure in the current test so far, not only those raised inside body.
    return ::testing::Test::HasFailure() ? 1 : 0;
  }, false);
  // The caller gives a nonzero status when it expects a stop, and gets the result back to inspect
  // its text.
  EXPECT_EQ(r.status, status) << r.text;
  return r;
}

void OnStartedMachine(const char* stem, const std::function<void()>& body) {
  const host::RunResult r = testsupport::RunMachineWithDisc(stem, nullptr, {}, [&] {
    Sys_StartUp();
    Render_StartUp();
    World_StartUp();
    Game_StartUp();
    con_Console::Get()->Init();
    body();
    return ::testing::Test::HasFailure() ? 1 : 0;
  }, false);
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace testgame
