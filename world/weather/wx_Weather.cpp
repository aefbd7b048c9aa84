/*
 * Runs the weather as a singleton on the sky layer: it makes the dome, clouds, sun, tint and rain
 * singletons, walks the current session's profile against the race clock, and eases the rain tint
 * between its dry and rain bands. Start or Restart applies the first step, and each Update then
 * advances steps, clouds, tint and wetness, while the dome updates even when paused. It also acts
 * as the scene's light source, and SaveState and RestoreState carry its block together with the
 * sun, tint and random state through a snapshot.
 */
#include "world/weather/wx_Weather.h"

#include <cstring>

#include "core/maths/Vector.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/SessionSettings.h"
#include "render/light/light_Infinite.h"
#include "render/light/light_List.h"
#include "soundclient/snd_Interface.h"
#include "world/sky/sky_Clouds.h"
#include "world/sky/sky_Dome.h"
#include "world/sky/sky_NoiseMaps.h"
#include "world/sky/sky_Rain.h"
#include "world/sky/sky_RainTint.h"
#include "world/sky/sky_Sun.h"
#include "world/weather/wx_Profiles.h"
#include "world/weather/wx_Random.h"

namespace {

wx_Weather* s_pWeather = nullptr;
// RaceTime returns 0 while no clock is set.
float (*s_RaceClock)() = nullptr;

// The sun of a track without a "sun" light.
constexpr float kDefaultSun[4] = {0.38816360f, 0.69119418f, 0.39538071f, 1.0f};

// The draw right after the reset seeds the source at once, so the seed a snapshot records is fixed
// from this point.
void RestartRandom() {
  wx_RandomReset();
  wx_Random();
}

}  // namespace

bool wx_Weather::Exists() { return s_pWeather != nullptr; }

wx_Weather* wx_Weather::Get() {
  if (!s_pWeather) s_pWeather = new wx_Weather;
  return s_pWeather;
}

void wx_Weather::Destroy() {
  delete s_pWeather;
  s_pWeather = nullptr;
}

// Drops the pointer and the clock without deleting anything.
void wx_Weather::ForgetMachine() {
  s_pWeather = nullptr;
  s_RaceClock = nullptr;
}

void wx_Weather::SetRaceClock(float (*clock)()) { s_RaceClock = clock; }

float wx_Weather::RaceTime() { return s_RaceClock ? s_RaceClock() : 0.0f; }

wx_Weather::wx_Weather()
    : scn_Renderable(LAYER_SKY),
      scn_SceneObject(LAYER_SKY),
      m_pDome(sky_Dome::Get()),
      m_pClouds(sky_Clouds::Get()),
      m_pSun(sky_Sun::Get()),
      m_pTint(sky_RainTint::Get()),
      m_pRain(sky_Rain::Get()) {
  const float t = RaceTime();
  m_Block.stepStartTime = t;
  m_Block.lastUpdateTime = t;
  // mend: the rain's start and stop times were left unset until Start, and an Update
  // before it read them; a weather that has not started now has not rained.
  m_Block.rainStartTime = -1.0f;
  // A rain start time of -1 marks that no rain has fallen yet; UpdateWetness and IsWet both test
  // for it.
  m_Block.rainStopTime = t;
  m_Block.profileIndex = wx_CurrentProfileIndex();
  // The tint starts as the dry band: blend flag 0, alpha 5 and band height 128.
  m_pTint->SetEnabled(1);
  m_pTint->SetAdditive(0);
  m_pTint->SetBandHeight(128.0f);
  m_pTint->SetAlpha(5);
  m_pTint->SetColour(kDryColour);
  m_Block.rainBandTarget = kRainBandTarget;
  m_Block.dryBandTarget = kDryBandTarget;
  m_Block.tintStep = 0.125f;
  RestartRandom();
  scn_Scene::SetLightSource(this);
}

wx_Weather::~wx_Weather() {
  // The light source is cleared only if it still points at this object.
  if (scn_Scene::GetLightSource() == this) scn_Scene::SetLightSource(nullptr);
  sky_Dome::Destroy();
  sky_Sun::Destroy();
  sky_RainTint::Destroy();
  sky_Clouds::Destroy();
  sky_Rain::Destroy();
  sky_NoiseMaps::Destroy();
}

const float* wx_Weather::GetSunDirection() const { return m_pSun->GetDirection(); }

float wx_Weather::GetShade() const { return m_pClouds->GetDarkness(); }

// Example: a quick race of 10 laps gives 840, so a step starting at 0.5 is reached once 420 has
// elapsed.
float wx_Weather::SessionPeriod() {
  switch (g_GameMode) {
    case 0:
    case 1:
    case 2:
      return 420.0f;
    case 5:
      return 84.0f * static_cast<float>(g_QuickRaceLaps);
    case 3:
    case 4:
      if (g_WeekendSession == 6) {
        switch (g_Options.raceLength) {
          case 0:
            return 504.0f;
          case 1:
            return 1260.0f;
          case 2:
            return 2520.0f;
          default:
            return 5040.0f;
        }
      }
      return g_WeekendSession == 4 ? 1008.0f : 4200.0f;
    default:
      return 84.0f;
  }
}

int wx_Weather::ProfileStepCount() const {
  return static_cast<int>(wx_GetProfiles()->steps[m_Block.profileIndex].size());
}

const wx_Step* wx_Weather::CurrentStep() const {
  const auto& steps = wx_GetProfiles()->steps[m_Block.profileIndex];
  const int i = m_Block.stepIndex;
  // Null when the profile is empty or the index lies outside it; callers check for this.
  return i >= 0 && i < static_cast<int>(steps.size()) ? &steps[static_cast<std::size_t>(i)] : nullptr;
}

void wx_Weather::Reset() {
  m_Block.stepIndex = 0;
  m_Block.running = 0;
}

// Uses the negated direction of an infinite light named "sun", otherwise the built-in default; the
// w component is always 1.
void wx_Weather::SunDirection(float* out) {
  const light_Base* light = light_List::Get()->Find("sun");
  if (light && light->m_Kind == light_Base::kInfinite) {
    const float* d = static_cast<const light_Infinite*>(light)->m_Direction;
    out[0] = -d[0];
    out[1] = -d[1];
    out[2] = -d[2];
    out[3] = 1.0f;
    return;
  }
  for (int i = 0; i < 4; ++i) out[i] = kDefaultSun[i];
}

void wx_Weather::Start(const info_Track* track, const Vec4& boundsMin, const Vec4& boundsMax) {
  m_Block.running = 1;
  float d[4];
  // The direction is read before the sun is set up from it, and the timeline restarts only after
  // the dome and sun are ready.
  SunDirection(d);
  m_pDome->Build(boundsMin, boundsMax);
  m_pSun->Setup(d);
  RestartTimeline(RaceTime());
}

void wx_Weather::Restart() {
  m_Block.running = 1;
  RestartTimeline(RaceTime());
}

void wx_Weather::RestartTimeline(float t) {
  // The timeline clock and the random source restart together, then step 0 is applied as the first
  // step.
  m_Block.stepStartTime = t;
  RestartRandom();
  NextStep(1, t);
}

void wx_Weather::SetPaused(int paused) {
  // Acts only when the flag changes, and passes it on to the rain.
  if (paused == m_Paused) return;
  m_Paused = paused;
  m_pRain->SetPaused(paused);
}

void wx_Weather::SetRainEnabled(int flag) { m_pRain->SetEnabled(flag); }

// This sets the sun's hidden flag, which is separate from the shown flag that the tint controls;
// the glow needs both.
void wx_Weather::SetSunShown(int flag) { m_pSun->SetHidden(!flag); }

void wx_Weather::Update() {
  if (!m_Paused) {
    const float t = RaceTime();
    m_Block.elapsed = t - m_Block.stepStartTime;
    // mend: before the first Start the profile in use may still be empty and its step
    // was read all the same; an empty profile now has no step to reach.
    const wx_Step* step = CurrentStep();
    // Elapsed time is measured from the timeline start, so the start fractions are absolute: with
    // a period of 420, a step starting at 0.25 is applied once more than 105 has passed.
    if (step && SessionPeriod() * step->start < m_Block.elapsed) NextStep(0, t);
    m_pClouds->Update(1, 0);
    UpdateTint(0);
    UpdateWetness();
    m_Block.lastUpdateTime = t;
  }
  m_pDome->Update(m_pClouds->GetDarkness());
}

void wx_Weather::Draw() { m_pDome->Draw(); }

// Each call applies the step at stepIndex and then advances the index; the profile index is
// re-read every time, so a session change moves the walk to another profile.
void wx_Weather::NextStep(int first, float t) {
  m_Block.profileIndex = wx_CurrentProfileIndex();
  if (first) m_Block.stepIndex = 0;
  const int count = ProfileStepCount();
  const wx_Step* s = CurrentStep();
  if (!s) return;  // an empty profile: nothing to apply
  m_pClouds->SetCover(s->cloudCover, 1.0f - s->rainLevel);
  if (first) {
    m_Block.rainFalling = s->rainFlag;
    // Starting in rain backdates the start by 96, so wetness begins at (96 - 20) / 120 = 0.63
    // rather than at 0.
    m_Block.rainStartTime = s->rainFlag ? t - 96.0f : -1.0f;
    m_Block.rainStopTime = t;
    m_pClouds->Update(1, 1);
  } else if (count >= 2 && s->rainFlag != m_Block.rainFalling) {
    if (s->rainFlag) {
      m_Block.rainStartTime = t;
    } else {
      m_Block.rainStopTime = t;
    }
    m_Block.rainFalling = s->rainFlag;
  }
  // A one-step profile is applied once, at the start.
  if (!first && count < 2) return;
  m_pRain->SetFalling(m_Block.rainFalling);
  SetRainLevel(s->rainLevel);
  UpdateTint(first);
  SendRainStep();
  // After the last step the index wraps to 0 and the timeline restarts at t; step 0's start of 0
  // is then passed on the next Update with any elapsed time.
  if (++m_Block.stepIndex >= count) {
    m_Block.stepIndex = 0;
    m_Block.stepStartTime = t;
  }
  // The first call always restarts the timeline here, after any wrap.
  if (first) m_Block.stepStartTime = t;
}

void wx_Weather::SendRainStep() {
  m_SentRainStep = GetRainStep();
  snd_Interface::Get()->SetRainLevel(m_SentRainStep);
}

void wx_Weather::SetRainLevel(float x) {
  if (x > 0.6f) {
    SetRaining(1);
    m_Block.dryBandTarget = 128.0f;
    // Example: level 0.8 gives a rain target of 0.2 x 2.5 x 102 + 68 = 119, and level 1 gives 170.
    m_Block.rainBandTarget = (x - 0.6f) * 2.5000002f * 102.00001f + 68.0f;
  } else {
    SetRaining(0);
    m_Block.rainBandTarget = 170.0f;
    // Example: level 0.25 gives (-0.35) x 64 + 102.4 = 80, and level 0.6 gives 102.4.
    m_Block.dryBandTarget = (x - 0.6f) * 2.5f * 25.6f + 102.4f;
  }
}

// Acts only on a change; rain hides the glow and eases the tint four times faster than dry weather
// does.
void wx_Weather::SetRaining(int flag) {
  if (flag == m_Block.raining) return;
  m_Block.raining = flag;
  m_pSun->SetShown(!flag);
  m_Block.tintStep = flag ? 0.125f : 0.03125f;
}

int wx_Weather::GetRainStep() const {
  const wx_Step* s = CurrentStep();
  const float l = s ? s->rainLevel : 0.0f;
  // Example: a rain level of 0.8 gives step 3, and a missing step counts as level 0.
  return l >= 0.95f ? 5 : l >= 0.875f ? 4 : l >= 0.75f ? 3 : l >= 0.6f ? 2 : l >= 0.35f ? 1 : 0;
}

// A state machine keyed by raining, settled and the blend flag: each call moves the band by
// tintStep and the alpha by 1. From a dry band of 80 at step 0.125, the band needs 632 calls to
// fall to 1, then 3 calls bring the alpha from 5 to 2 before the rain band starts at height 12.
void wx_Weather::UpdateTint(int first) {
  sky_RainTint* tint = m_pTint;
  float height = tint->GetBandHeight();
  int alpha = tint->GetAlpha();
  int additive = tint->IsAdditive();
  u32 colour = tint->GetColour();
  s32& settled = m_Block.tintSettled;
  const float step = m_Block.tintStep;
  const float dry = m_Block.dryBandTarget;
  const float rain = m_Block.rainBandTarget;
  const int raining = m_Block.raining;
  // The first step jumps straight to the final band of its weather, with no fade.
  if (first) {
    if (raining) {
      additive = 1;
      alpha = 13;
      colour = kRainColour;
      settled = 1;
      height = rain;
    } else {
      additive = 0;
      alpha = 5;
      colour = kDryColour;
      settled = 0;
      height = dry;
    }
  } else if (raining && !settled && !additive) {
    // Fading the dry band out.
    if (height > 1.0f) {
      height -= step;
    } else if (static_cast<float>(alpha) > 2.0f) {
      alpha -= 1;
    } else {
      additive = 1;
      colour = kRainColour;
      height = 12.0f;
    }
  } else if (raining && !settled && additive) {
    // Fading the rain band in.
    if (static_cast<float>(alpha) < 13.0f) {
      alpha += 1;
      height += step;
    } else if (height < rain) {
      height += step;
    } else {
      height = rain;
      settled = 1;
    }
  } else if (raining && settled && additive) {
    // Holding rain.
    if (static_cast<float>(alpha) < 13.0f) {
      alpha += 1;
      if (height < rain) height += step;
    } else if (height < rain) {
      height += step;
    } else {
      height = rain;
    }
  } else if (!raining && settled && additive) {
    // Fading the rain band out.
    if (height > 16.0f) {
      height -= step;
    } else {
      alpha = 2;
      additive = 0;
      colour = kDryColour;
      height = 1.0f;
    }
  } else if (!raining && settled && !additive) {
    // Fading the dry band in.
    if (static_cast<float>(alpha) < 5.0f) {
      alpha += 1;
      height += step;
    } else if (height < dry) {
      height += step;
    } else {
      height = dry;
      settled = 0;
    }
  } else if (!raining && !settled && !additive) {
    // Holding dry.
    if (static_cast<float>(alpha) < 5.0f) {
      alpha += 1;
      if (height < dry) height += step;
    } else if (height < dry) {
      height += step;
    } else {
      height = dry;
    }
  }
  // (raining, not settled... the two remaining states, raining settled normal and dry
  // unsettled additive, change nothing until the rain flag turns back.)
  tint->SetBandHeight(height);
  tint->SetAlpha(alpha);
  tint->SetAdditive(additive);
  tint->SetColour(colour);
  // The glow comes back only once the dry band has fully returned.
  m_pSun->SetShown(!raining && !settled);
}

// Uses lastUpdateTime, which Update sets only after this call, so the times are those of the
// previous Update. Example: 80 after rain starts, the wetness is (80 - 20) / 120 = 0.5, and 15
// after it stops it is 1 - 15 / 60 = 0.75.
void wx_Weather::UpdateWetness() {
  const float t = m_Block.lastUpdateTime;
  m_Block.wet = 0;
  if (m_Block.rainFalling) {
    const float d = t - m_Block.rainStartTime;
    if (d > 20.0f) {
      m_Block.wet = 1;
      const float soaked = d - 20.0f;
      m_Block.wetness = (soaked < 120.0f ? soaked : 120.0f) / 120.0f;
    } else {
      m_Block.wetness = 0.0f;
    }
  } else if (m_Block.rainStartTime == -1.0f) {
    m_Block.wetness = 0.0f;
  } else {
    const float d = t - m_Block.rainStopTime;
    if (d < 60.0f) {
      m_Block.wet = 1;
      m_Block.wetness = 1.0f - d / 60.0f;
    } else {
      m_Block.wetness = 0.0f;
    }
  }
}

bool wx_Weather::IsWet() const {
  // Wet when a rain band deeper than 160 is showing, while the wet flag holds, or for 30 after the
  // rain stops.
  if ((m_Block.raining || m_Block.tintSettled) && m_pTint->IsAdditive() && m_pTint->GetBandHeight() > 160.0f) return true;
  if (m_Block.wet) return true;
  if (m_Block.rainStartTime == -1.0f) return false;
  return m_Block.lastUpdateTime - m_Block.rainStopTime < 30.0f;
}

void wx_Weather::SaveState(wx_Snapshot* snapshot) {
  m_pSun->GetState(m_Block.sun);
  m_Block.tintBandHeight = m_pTint->GetBandHeight();
  m_Block.tintAdditive = m_pTint->IsAdditive();
  m_Block.tintAlpha = m_pTint->GetAlpha();
  m_Block.tintColour = m_pTint->GetColour();
  m_Block.seed = wx_RandomSeed();
  m_Block.count = wx_RandomCount();
  // The snapshot's bytes 0x08-0x0f are left as they were.
  const u32 kept[2] = {snapshot->reserved0[0], snapshot->reserved0[1]};
  // The whole block is copied over the snapshot, so it must match the snapshot's layout; the sun,
  // tint and random state are gathered into the block first.
  std::memcpy(snapshot, &m_Block, sizeof *snapshot);
  snapshot->reserved0[0] = kept[0];
  snapshot->reserved0[1] = kept[1];
}

void wx_Weather::RestoreState(const wx_Snapshot* snapshot) {
  std::memcpy(&m_Block, snapshot, sizeof m_Block);
  // mend: the profile and step indices were used as they came; a snapshot from another
  // build or a damaged replay reached past the profiles. Out-of-range values now give
  // the race profile and its first step.
  if (m_Block.profileIndex < 0 || m_Block.profileIndex >= wx_Profiles::kProfileCount)
    m_Block.profileIndex = wx_Profiles::kRaceProfile;
  const int count = ProfileStepCount();
  // An index equal to the count is accepted, and the next step is treated as the one after the
  // last.
  if (m_Block.stepIndex < 0 || m_Block.stepIndex > count) m_Block.stepIndex = 0;
  wx_RandomRestore(m_Block.seed, m_Block.count);
  m_pSun->SetState(m_Block.sun);
  // The step applied last: the one before the step index (the last one for index 0).
  m_Block.stepIndex = m_Block.stepIndex > 0 ? m_Block.stepIndex - 1 : count - 1;
  if (const wx_Step* s = CurrentStep()) {
    m_pClouds->SetCover(s->cloudCover, 1.0f - s->rainLevel);
    m_pClouds->Update(1, 1);
  }
  m_pRain->SetFalling(m_Block.rainFalling);
  m_pTint->SetBandHeight(m_Block.tintBandHeight);
  m_pTint->SetAlpha(m_Block.tintAlpha);
  m_pTint->SetAdditive(m_Block.tintAdditive);
  m_pTint->SetColour(m_Block.tintColour);
  SendRainStep();
  if (count > 0 && ++m_Block.stepIndex >= count) m_Block.stepIndex = 0;
  // An empty profile leaves the index at -1 after the step back, so it is reset to 0 here.
  if (count == 0) m_Block.stepIndex = 0;
}
