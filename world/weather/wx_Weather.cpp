#include "world/weather/wx_Weather.h"

#include "world/sky/sky_Sun.h"

namespace {

wx_Weather* s_pWeather = nullptr;

}  // namespace

wx_Weather* wx_Weather::Get() {
  if (!s_pWeather) s_pWeather = new wx_Weather;
  return s_pWeather;
}

void wx_Weather::Destroy() {
  delete s_pWeather;
  s_pWeather = nullptr;
}

void wx_Weather::ForgetMachine() { s_pWeather = nullptr; }

wx_Weather::wx_Weather() : m_Wetness(0.0f), m_pSun(sky_Sun::Get()) {}

wx_Weather::~wx_Weather() { sky_Sun::Destroy(); }

const float* wx_Weather::GetSunDirection() const { return m_pSun->GetDirection(); }

void wx_Weather::SetWetness(float wetness) {
  m_Wetness = wetness < 0.0f ? 0.0f : wetness > 1.0f ? 1.0f : wetness;
}
