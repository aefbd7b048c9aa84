#include "world/weather/World_StartUp.h"

#include "render/landscape/LandscapeTree.h"
#include "world/lights/trk_StartLights.h"
#include "world/particles/part_Manager.h"
#include "world/sky/sky_Clouds.h"
#include "world/sky/sky_Dome.h"
#include "world/sky/sky_NoiseMaps.h"
#include "world/sky/sky_Rain.h"
#include "world/sky/sky_RainTint.h"
#include "world/sky/sky_Sun.h"
#include "world/skinned/sko_Manager.h"
#include "world/weather/wx_Profiles.h"
#include "world/weather/wx_Random.h"
#include "world/weather/wx_Weather.h"

namespace {

// The landscape lights its vertex colours with the sky's first noise map and keeps it as
// the scene's light grid; the maps are made when the landscape first asks.
const u8* LandscapeNoiseMap() { return sky_NoiseMaps::Get()->GetMap(0); }

}  // namespace

void World_StartUp() {
  wx_Weather::ForgetMachine();
  wx_ProfilesForgetMachine();
  sky_Dome::ForgetMachine();
  sky_Clouds::ForgetMachine();
  sky_Sun::ForgetMachine();
  trk_StartLights::ForgetMachine();
  part_Manager::ForgetMachine();
  sky_RainTint::ForgetMachine();
  sky_Rain::ForgetMachine();
  sky_NoiseMaps::ForgetMachine();
  wx_RandomStartUp();
  LandscapeTree_SetNoiseMapSource(LandscapeNoiseMap);
  sko_Manager::ForgetMachine();
}
