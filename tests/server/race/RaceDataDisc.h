// A fresh machine for the description and race-description tests: its disc holds the
// championship's description and set-up files in the pack, as the demo disc does (with
// fixed circuit figures: these tests do not need the generated circuits), with a test's
// own loose files beside them; the console is initialised and the pack mounted
// before the test's body runs.
#pragma once

#include <map>
#include <string>

#include "core/console/con_Console.h"
#include "render/device/Render_StartUp.h"
#include "server/race/Server_StartUp.h"
#include "tests/core/TestDisc.h"
#include "tools/descriptions/DescriptionWriter.h"
#include "tools/descriptions/SetupWriter.h"
#include "tests/support/DiscImage.h"
#include "tools/mkdisc/PackArchive.h"
#include "world/weather/World_StartUp.h"

// Loose files by name; a test's file of the same name as a packed one stays behind it.
using LooseFiles = std::map<std::string, std::string>;

inline void MountRaceData() {
  Render_StartUp();
  World_StartUp();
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
