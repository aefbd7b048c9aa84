/*
 * Builds a demo disc image once per process and runs test bodies on a machine booted from it. The
 * image holds the I/O-processor modules, language files, fonts, textures, HUD, sky, particle and
 * start-light files, descriptions, car models and a pack archive with one generated Melbourne
 * circuit. OnDemoMachine attaches two pads, brings up the console, file system, renderer and frame
 * timer around the body, and tears them down after it. Inside the body, StartMelbourneRace hands a
 * grand prix to the application's server, GoRace then starts the rules, race and simulator on that
 * server, and ShownNow or Shown reads the displayed picture.
 */
#include "tests/game/DemoRaceMachine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "core/console/con_Console.h"
#include "core/files/RaceNames.h"
#include "core/files/fs_FileSystem.h"
#include "core/iop/iop_Modules.h"
#include "core/system/sys_FrameTimer.h"
#include "game/app/Game_StartUp.h"
#include "game/app/game_Application.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "platform/machine/Machine.h"
#include "render/device/Renderer.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/sim_Setup.h"
#include "server/race/info_Driver.h"
#include "server/race/info_TrackList.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/race_Rules.h"
#include "server/race/vantrasv_Server.h"
#include "tools/circuit/CircuitFiles.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/descriptions/DescriptionWriter.h"
#include "tools/descriptions/SetupWriter.h"
#include "tools/font/FontWriter.h"
#include "tools/hud/CarViewBitmaps.h"
#include "tools/hud/HudAtlas.h"
#include "tools/iso/IsoWriter.h"
#include "tools/landscape/LandscapeGenerator.h"
#include "tools/mkdisc/DemoDisc.h"
#include "tools/mkdisc/IopModules.h"
#include "tools/mkdisc/PackArchive.h"
#include "tools/model/CarModels.h"
#include "tools/model/WheelFiles.h"
#include "tools/particle/ParticleTextures.h"
#include "tools/sky/SkyTextures.h"
#include "tools/startlight/StartLightFiles.h"
#include "tools/strings/StringTableWriter.h"
#include "tools/texture/TextureWriter.h"
#include "tools/track/CarShapes.h"
#include "tools/wad/PackWriter.h"

namespace testgame {

namespace {
// A file this process made in the temporary folder, removed when the process ends.
struct TemporaryFile {
  std::string path;
  // Removing the file in the destructor ties the disc image's lifetime to the static that holds
  // it, so it is deleted at process exit.
  ~TemporaryFile() { std::remove(path.c_str()); }
};
}  // namespace

const std::string& DemoDiscImage() {
  // A function-local static, so the costly image is generated and written only on the first call;
  // later calls return the same path.
  static const TemporaryFile image{[] {
    iso::Tree tree;
    wad::PackWriter pack;
    mkdisc::AddIopModules(tree);
    strings::AddLanguageFiles(tree);
    font::AddDemoFonts(tree);
    texture::AddDemoTextures(tree, pack);
    hudfiles::AddHudFiles(tree);
    hudfiles::AddCarViewBitmaps(pack);
    sky::AddSkyFiles(tree);
    particle::AddParticleTextures(tree);
    startlight::AddStartLightFiles(tree);
    descriptions::AddDescriptions(pack);
    descriptions::AddSetups(pack);
    // Finds the index of "melbourn" in the circuit name table so the single generated circuit is
    // the one StartMelbourneRace later looks up by that name.
    int melbourne = 0;
    while (std::string(names::kCircuits[melbourne]) != "melbourn") ++melbourne;
    const std::vector<circuit::Circuit> circuits = {circuit::Generate(melbourne)};
    circuit::AddCircuits(pack, circuits);
    landscape::AddLandscapes(pack, circuits);
    track::AddCarShapes(pack);
    model::AddDemoModels(tree);
    model::AddWheelFiles(tree);
    mkdisc::AddPackArchive(tree, pack);
    // The process id in the name keeps test processes running at the same time from writing over
    // each other's image.
    const std::string p = ::testing::TempDir() + "camera_golden_" + std::to_string(getpid()) + ".iso";
    iso::WriteImageFile(tree, mkdisc::DemoDiscOptions(), p);
    return p;
  }()};
  return image.path;
}

void OnDemoMachine(const std::function<void()>& body) {
  host::MachineOptions options;
  options.disc = DemoDiscImage();
  // Both pads are attached from field 0, and the file is removed once the machine has run.
  const std::string script = ::testing::TempDir() + "camera_golden_" + std::to_string(getpid()) + ".pads";
  if (FILE* f = std::fopen(script.c_str(), "w")) {
    std::fputs("0 pad 0 attach 7\n0 pad 1 attach 7\n", f);
    std::fclose(f);
  }
  options.inputScript = script;
  const host::RunResult r = host::RunMachine(options, [&] {
    host::display::BootGraphics(options);
    RunModuleStartups();
    iop_Modules::Get();
    con_Console::Get()->Init();
    fs_FileSystem::Get().AddArchive("vantra_2001.wad");
    Renderer::Get()->Init();
    g_GameApp->SetRender(1);
    sys_FrameTimer::Start();
    ai_Tracking::RegisterHandler();
    race_LapTracker::RegisterHandler();
    // Teardown after the body runs roughly in reverse order of the setup above.
    body();
    g_GameApp->EndSession();
    g_GameApp->SetRender(0);
    Renderer::Get()->Shutdown();
    sim_Setup::Destroy();
    // A failed expectation inside the machine turns into status 1, which the EXPECT_EQ below
    // reports together with the run's text.
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
  std::remove(script.c_str());
  EXPECT_EQ(r.status, 0) << r.text;
}

race_GrandPrix* StartMelbourneRace(int cars, int playerSlot, int players, int gameType) {
  info_Track* track = info_TrackList::Get()->Find("melbourn");
  if (track == nullptr) {
    ADD_FAILURE() << "no melbourn on the demo disc";
    return nullptr;
  }
  g_GameApp->NewSession();
  sim_Setup& setup = sim_Setup::Get();
  race_DriverList* list = new race_DriverList;
  // Entries are taken in setup order, skipping any without a driver, until cars are collected;
  // with too few entries the list is shorter.
  for (int i = 0; i < setup.EntryCount() && list->Count() < cars; ++i) {
    if (setup.Entry(i)->driver == nullptr) continue;
    race_DriverEntry* entry = new race_DriverEntry(setup.Entry(i)->driver->name);
    // Positions playerSlot to playerSlot+players-1 go to this client, numbered from 0; e.g. slot 1
    // with 2 players marks positions 1 and 2 as players 0 and 1.
    if (list->Count() >= playerSlot && list->Count() < playerSlot + players) {
      entry->controller = 0;  // this client's
      entry->player = list->Count() - playerSlot;
    }
    list->Add(entry);
  }
  // The race runs the track's own lap count.
  auto* race = new race_GrandPrix(track, list, track->laps, gameType, race_GrandPrix::kRace);
  race->players = players;
  vantrasv_Server* server = g_GameApp->Server();
  server->StartSession(race);
  server->SendControlledCars();
  server->SendSetUpViews();
  return race;
}

void GoRace() {
  vantrasv_Server* server = g_GameApp->Server();
  server->Rules().Start(server);
  server->StartRace();
  server->Simulator().Resume();
}

host::gs::Picture ShownNow() { return host::display::CurrentPicture(); }

host::gs::Picture Shown() {
  // Two fields of machine time pass before the picture is read, whereas ShownNow reads it without
  // advancing time.
  host::ConsumeTime(2 * host::kFieldNs);
  return host::display::CurrentPicture();
}

}  // namespace testgame
