#include "world/weather/wx_Weather.h"

#include <cstdint>
#include <cstring>

#include "world/sky/sky_Sun.h"

namespace {

wx_Weather* s_pWeather = nullptr;
wx_Profiles* s_pProfiles = nullptr;

// The snapshot: the five words of the state, then zeros.
struct Snapshot {
  float wetness;
  std::int32_t rain;
  std::int32_t wetWord;
  float shade;
  std::int32_t paused;
  std::uint8_t spare[wx_Weather::kStateBytes - 20];
};
static_assert(sizeof(Snapshot) == wx_Weather::kStateBytes);

}  // namespace

wx_Profiles& wx_GetProfiles() {
  if (s_pProfiles == nullptr) {
    s_pProfiles = new wx_Profiles{};
    wx_GenerateProfiles(*s_pProfiles);
  }
  return *s_pProfiles;
}

bool wx_IsWetAtStart(const wx_Profiles& profiles) { return profiles.wetAtStart[profiles.chosen] != 0; }

void wx_GenerateProfiles(wx_Profiles& profiles) {
  for (int& wet : profiles.wetAtStart) wet = 0;
  profiles.chosen = 0;
  profiles.generated = 1;
}

wx_Weather* wx_Weather::Get() {
  if (!s_pWeather) s_pWeather = new wx_Weather;
  return s_pWeather;
}

void wx_Weather::Destroy() {
  delete s_pWeather;
  s_pWeather = nullptr;
}

void wx_Weather::ForgetMachine() {
  s_pWeather = nullptr;
  s_pProfiles = nullptr;
}

wx_Weather::wx_Weather() : m_Wetness(0.0f), m_pSun(sky_Sun::Get()) { scn_Scene::SetLightSource(this); }

wx_Weather::~wx_Weather() {
  if (scn_Scene::GetLightSource() == this) scn_Scene::SetLightSource(nullptr);
  sky_Sun::Destroy();
}

const float* wx_Weather::GetSunDirection() const { return m_pSun->GetDirection(); }

void wx_Weather::SetWetness(float wetness) {
  m_Wetness = wetness < 0.0f ? 0.0f : wetness > 1.0f ? 1.0f : wetness;
}

void wx_Weather::Start(const info_Track* track, float landscapeMinimum, float landscapeMaximum) {
  Restart();
  m_Paused = 0;
}

void wx_Weather::Restart() {
  const bool wet = wx_IsWetAtStart(wx_GetProfiles());
  m_Wetness = wet ? 1.0f : 0.0f;
  m_Rain = wet ? 1 : 0;
  m_WetWord = wet ? 1 : 0;
  m_Shade = 1.0f;
}

void wx_Weather::Reset() {
  m_Wetness = 0.0f;
  m_Rain = 0;
  m_WetWord = 0;
  m_Shade = 1.0f;
  m_Paused = 0;
}

void wx_Weather::SaveState(void* state) const {
  Snapshot s{};
  s.wetness = m_Wetness;
  s.rain = m_Rain;
  s.wetWord = m_WetWord;
  s.shade = m_Shade;
  s.paused = m_Paused;
  std::memcpy(state, &s, sizeof s);
}

void wx_Weather::RestoreState(const void* state) {
  Snapshot s;
  std::memcpy(&s, state, sizeof s);
  SetWetness(s.wetness);
  m_Rain = s.rain;
  m_WetWord = s.wetWord;
  m_Shade = s.shade;
  m_Paused = s.paused;
}
