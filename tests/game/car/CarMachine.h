// A machine for the client car tests: the race data (descriptions and set-ups) in the
// pack, the first team's car model, the wheel files and the shadow textures on the
// disc, the start-up lists run and the console initialised. Cars are made from the
// set-up's first entry. A test may add files of its own to the pack.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>
#include <functional>
#include <vector>

#include "core/files/RaceNames.h"
#include "core/iop/iop_Modules.h"
#include "core/system/sys_StartUp.h"
#include "game/app/Game_StartUp.h"
#include "platform/display/Display.h"
#include "render/device/Renderer.h"
#include "tests/support/DiscImage.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageReader.h"
#include "server/net/net_MessageTypes.h"
#include "tests/server/race/RaceDataDisc.h"
#include "tools/model/CarModels.h"
#include "tools/model/WheelFiles.h"

inline host::RunResult RunWithCarModels(const std::function<void()>& body,
                                        const std::function<void(wad::PackWriter&)>& moreFiles = {}) {
  iso::Tree tree;
  wad::PackWriter pack;
  descriptions::AddDescriptions(pack, [](int) { return descriptions::TrackFigures{}; });
  descriptions::AddSetups(pack);
  if (moreFiles) moreFiles(pack);
  mkdisc::AddPackArchive(tree, pack);
  model::AddCar(tree, model::CarModelStem(0), model::TeamColours(0));
  model::AddChromeTextures(tree);
  model::AddWheelFiles(tree);
  return testsupport::RunMachineWithDisc("game_car", &tree, {}, [&] {
    Sys_StartUp();
    Render_StartUp();
    World_StartUp();
    Game_StartUp();
    iop_Modules::Get();
    con_Console::Get()->Init();
    if (Renderer::Get()->Init() != 1) return 1;
    fs_FileSystem::Get().AddArchive(mkdisc::kPackArchiveName);
    body();
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
}

// The fields of a car's state record, in the server's order.
struct CarRecordFields {
  float position[3] = {10.0f, 1.0f, 20.0f};
  float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // by columns
  int present = 0x7F;
  float driverValue = 0.0f;
  int triangle = -1;
  float steering = 0.0f;
  float wheel[4][10] = {};  // angle, spin, suspension, ground, surface, light, load, grass, dirt, brake
  float engine = 0.0f, fuel = 0.0f, fuelFlow = 0.0f, engineTemperature = 0.0f, gauge = 0.0f, clutch = 0.0f;
  int driveTrain = 0, automatic = 0, gear = 0, word3 = 0;
  float speed = 0.0f, throttle = 0.0f, longitudinal = 0.0f, lateral = 0.0f;
  float velocity[3] = {};
  int flags = 0;
  int attached = 0x7F;
  int position_ = 0;
  int linePoint = 0;
  std::vector<int> events;
};

// Applies the record to the object through a reader, as the client's handler does.
template <class Object>
void ApplyRecord(Object& object, const CarRecordFields& f) {
  net_Message message;
  message.Begin();
  message.WriteType(msg_ObjectState);
  message.WriteInt(1);
  for (float v : f.position) message.WriteFloat(v);
  for (float v : f.rotation) message.WriteFloat(v);
  message.WriteInt(f.present);
  message.WriteFloat(f.driverValue);
  message.WriteInt(f.triangle);
  message.WriteFloat(f.steering);
  for (const auto& w : f.wheel) {
    for (int k = 0; k < 10; ++k) {
      if (k == 4 || k == 5) {
        message.WriteInt(static_cast<int>(w[k]));
      } else {
        message.WriteFloat(w[k]);
      }
    }
  }
  message.WriteFloat(f.engine);
  message.WriteFloat(f.fuel);
  message.WriteFloat(f.fuelFlow);
  message.WriteFloat(f.engineTemperature);
  message.WriteFloat(f.gauge);
  message.WriteFloat(f.clutch);
  message.WriteInt(f.driveTrain);
  message.WriteInt(f.automatic);
  message.WriteInt(f.gear);
  message.WriteInt(f.word3);
  message.WriteFloat(f.speed);
  message.WriteFloat(f.throttle);
  message.WriteFloat(f.longitudinal);
  message.WriteFloat(f.lateral);
  for (float v : f.velocity) message.WriteFloat(v);
  message.WriteInt(f.flags);
  message.WriteInt(f.attached);
  message.WriteInt(f.position_);
  message.WriteInt(f.linePoint);
  message.WriteInt(static_cast<int>(f.events.size()));
  for (int e : f.events) message.WriteInt(e);
  message.End();
  auto* bytes = new std::uint8_t[static_cast<std::size_t>(message.Used())];
  std::memcpy(bytes, message.Area(), static_cast<std::size_t>(message.Used()));
  net_MessageReader reader;
  reader.Take(bytes, message.Used());
  reader.NextRecord();
  reader.ReadType();
  reader.ReadInt();
  object.ReadState(reader);
}
