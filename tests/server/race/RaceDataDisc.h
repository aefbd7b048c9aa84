// A fresh machine for the description and race-description tests: its disc holds the
// championship's description and set-up files in the pack, as the demo disc does (with
// fixed circuit figures: these tests do not need the generated circuits), with a test's
// own loose files beside them; the console is initialised and the pack mounted
// before the test's body runs.
#pragma once

#include <map>
#include <string>

#include "core/console/con_Console.h"
#include "hud/Hud_StartUp.h"
#include "render/device/Render_StartUp.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/Server_StartUp.h"
#include "server/race/vantrasv_Server.h"
#include "tests/core/TestDisc.h"
#include "tools/descriptions/DescriptionWriter.h"
#include "tools/descriptions/SetupWriter.h"
#include "tests/support/DiscImage.h"
#include "tools/circuit/CircuitFiles.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/track/CarShapes.h"
#include "tools/mkdisc/PackArchive.h"
#include "world/weather/World_StartUp.h"

// Loose files by name; a test's file of the same name as a packed one stays behind it.
using LooseFiles = std::map<std::string, std::string>;

inline void MountRaceData() {
  Render_StartUp();
  World_StartUp();
  // The session screens the race server runs draw through the HUD's display mode: an
  // earlier machine's must not be taken for this one's.
  Hud_StartUp();
  Server_StartUp();
  con_Console::Get()->Init();
  fs_FileSystem::Get().AddArchive(mkdisc::kPackArchiveName);
}

inline host::RunResult RunWithRaceData(const LooseFiles& loose, const std::function<void()>& body) {
  iso::Tree tree;
  wad::PackWriter pack;
  descriptions::AddDescriptions(pack, [](int) { return descriptions::TrackFigures{}; });
  descriptions::AddSetups(pack);
  mkdisc::AddPackArchive(tree, pack);
  for (const auto& [name, text] : loose) tree.AddFile(name, text);
  return RunWithDisc(tree, [&] {
    MountRaceData();
    body();
  });
}

// The disc also carries the I/O processor's software: the weather a race runs reports
// its rain to the sound interface, which loads the sound module.
inline host::RunResult RunWithDiscImage(const std::string& path, const std::function<void()>& body) {
  host::MachineOptions options;
  options.disc = path;
  return host::RunMachine(options, [&] {
    Sys_StartUp();
    MountRaceData();
    body();
    return 0;
  });
}

inline host::RunResult RunWithDiscTree(const iso::Tree& tree, const std::function<void()>& body) {
  const std::string path = ::testing::TempDir() + "race_data_" + std::to_string(getpid()) + ".iso";
  testsupport::WriteDiscWithModules(&tree, path);
  host::RunResult result = RunWithDiscImage(path, body);
  std::remove(path.c_str());
  return result;
}

// A machine whose pack holds the championship's descriptions and set-ups, the default
// car's shapes and the generated circuit of the given number, the rendering modules
// started before body.
inline host::RunResult RunOnTrackDisc(int circuitNumber, const std::function<void()>& body) {
  iso::Tree tree;
  wad::PackWriter pack;
  descriptions::AddDescriptions(pack);
  descriptions::AddSetups(pack);
  for (auto& [name, bytes] : track::CarShapeFiles(track::kDefaultCarModel)) pack.Add(name, std::move(bytes));
  for (auto& [name, bytes] : circuit::CircuitFiles(circuit::Generate(circuitNumber))) pack.Add(name, bytes);
  mkdisc::AddPackArchive(tree, pack);
  return RunWithDiscTree(tree, [&] {
    Render_StartUp();
    body();
  });
}

// A pile-up in the first second: the session's cars 0-3 in a row across the track at
// the first car's place, cars 4-7 facing them 30 m ahead, each pair closing at 80 m/s.
inline void PlaceHeadOnPairs(vantrasv_Server& server) {
  sv_Simulator& sim = server.Simulator();
  const Vec4 base = sim.Cars()[0]->Position();
  const Matrix33R heading = sim.Cars()[0]->Orientation();
  Matrix33R turned = heading;
  for (int i = 0; i < 3; ++i) {
    turned.m[0][i] = -heading.m[0][i];
    turned.m[2][i] = -heading.m[2][i];
  }
  for (int i = 0; i < 8; ++i) {
    vantrasv_CarDynamics* car = sim.Cars()[static_cast<std::size_t>(i)];
    const bool far = i >= 4;
    const float side = 2.5f * static_cast<float>(i % 4) - 3.75f;
    const float along = far ? 30.0f : 0.0f;
    const Vec4 at{base.x + along * heading.m[2][0] + side * heading.m[0][0], base.y,
                  base.z + along * heading.m[2][2] + side * heading.m[0][2], 1.0f};
    car->SetPositionAndOrientation(at, far ? turned : heading, server.GetPolygon(at.x, at.z));
    const float speed = far ? -40.0f : 40.0f;
    car->Velocity() = Vec4{speed * heading.m[2][0], 0.0f, speed * heading.m[2][2], 0.0f};
  }
}
