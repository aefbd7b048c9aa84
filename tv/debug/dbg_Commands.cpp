// The developer commands that open the debug views:
//   dbg::landscapetextures [FOLDER]  the landscape texture view until Start (or quit);
//                                    the full-size pictures come from FOLDER (else the
//                                    loaded track's folder)
//   dbg::driverlines [0|1]           lines from every server car to its racing-line and
//                                    lap-tracker points (no argument: toggled)
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/console/con_Console.h"
#include "core/console/con_Function.h"
#include "render/scene/scn_Scene.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/race_LapTracker.h"
#include "server/race/sv_RaceState.h"
#include "server/race/vantrasv_Server.h"
#include "tv/Tv_StartUp.h"
#include "tv/debug/dbg_LandscapeTextures.h"
#include "tv/debug/dbg_Markers.h"

namespace {

std::vector<std::unique_ptr<dbg_DriverLines>>* s_DriverLines = nullptr;

std::vector<std::unique_ptr<dbg_DriverLines>>& DriverLines() {
  if (s_DriverLines == nullptr) s_DriverLines = new std::vector<std::unique_ptr<dbg_DriverLines>>;
  return *s_DriverLines;
}

int CmdLandscapeTextures(int argc, char** argv) {
  if (scn_Scene::Get()->GetLandscape() == nullptr) {
    std::printf("dbg::landscapetextures: no landscape is loaded\n");
    return 0;
  }
  // The source's folder is the part up to its last backslash.
  char source[256];
  if (argc > 1) std::snprintf(source, sizeof source, "%s\\", argv[1]);
  else std::snprintf(source, sizeof source, "tracks\\");
  dbg_LandscapeTextures view(source);
  view.Run();
  return 1;
}

int CmdDriverLines(int argc, char** argv) {
  auto& lines = DriverLines();
  const int on = argc > 1 ? std::atoi(argv[1]) != 0 : lines.empty();
  lines.clear();
  if (!on) return 1;
  vantrasv_Server* server = vantrasv_Server::Get();
  if (server == nullptr) {
    std::printf("dbg::driverlines: no race server\n");
    return 0;
  }
  for (const race_LapTracker* tracker : server->RaceState().lapTrackers) {
    if (tracker != nullptr && tracker->car != nullptr && tracker->car->Tracking() != nullptr)
      lines.push_back(std::make_unique<dbg_DriverLines>(tracker->car->Tracking()));
  }
  std::printf("dbg::driverlines: %d cars\n", static_cast<int>(lines.size()));
  return 1;
}

}  // namespace

void Tv_RegisterCommands() {
  con_Console* console = con_Console::Get();
  console->Add(new con_CFunction("dbg", "landscapetextures", CmdLandscapeTextures));
  console->Add(new con_CFunction("dbg", "driverlines", CmdDriverLines));
}

int Tv_DriverLineCount() { return s_DriverLines != nullptr ? static_cast<int>(s_DriverLines->size()) : 0; }

void Tv_ClearDebugViews() {
  if (s_DriverLines != nullptr) s_DriverLines->clear();
}

void Tv_ForgetDebugViews() { s_DriverLines = nullptr; }
