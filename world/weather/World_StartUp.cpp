#include "world/weather/World_StartUp.h"

#include "world/lights/trk_StartLights.h"
#include "world/sky/sky_NoiseMaps.h"
#include "world/sky/sky_Sun.h"
#include "world/weather/wx_Random.h"
#include "world/weather/wx_Weather.h"

void World_StartUp() {
  wx_Weather::ForgetMachine();
  sky_Sun::ForgetMachine();
  trk_StartLights::ForgetMachine();
  sky_NoiseMaps::ForgetMachine();
  wx_RandomStartUp();
}
