// The weather command: a race's weather run on its own race clock and drawn, over an
// empty world or over a circuit's landscape.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/console/con_Refusals.h"
#include "core/maths/Matrix44.h"
#include "core/maths/Vector.h"
#include "core/maths/math_Float.h"
#include "core/system/Options.h"
#include "core/system/SessionSettings.h"
#include "game/app/game_Application.h"
#include "render/camera/cam_Camera.h"
#include "render/camera/cam_Manager.h"
#include "render/device/RenderDevice.h"
#include "render/device/Renderer.h"
#include "render/landscape/LandscapeRenderable.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "server/race/info_TrackList.h"
#include "world/sky/sky_Clouds.h"
#include "world/sky/sky_Dome.h"
#include "world/sky/sky_RainTint.h"
#include "world/sky/sky_Sun.h"
#include "world/weather/wx_Profiles.h"
#include "world/weather/wx_Weather.h"

namespace {

float s_CommandClock = 0.0f;

// The weather's view: a camera standing still at a place, looking along a heading
// (radians from +z towards +x) a little down, as far as the track's far distance.
class WeatherCamera : public cam_Camera {
 public:
  WeatherCamera(const Vec4& position, float heading) : cam_Camera("weatherview") {
    m_pView = gfx_View_Create();
    SetUpViewport();
    const float pitch = -0.08f;
    const Vec4 forward{Float_Sin(heading) * Float_Cos(pitch), Float_Sin(pitch), Float_Cos(heading) * Float_Cos(pitch), 0.0f};
    Matrix44::FromForwardUp(m_Matrix, forward, Vec4{0.0f, 1.0f, 0.0f, 0.0f});
    Matrix44::SetRow(m_Matrix, 3, Vec4{position.x, position.y, position.z, 1.0f});
  }
  ~WeatherCamera() override { gfx_View_Destroy(&m_pView); }
  void SetUpViewport() override { m_pView->SetViewport(0, 0, 512, 512); }
  void Activate() override { SetUpViewport(); }
  void Deactivate() override {}
  void Render() override {
    m_pView->SetMatrix(m_Matrix);
    m_pView->SetPerspective(0.5f, g_TrackFarZ, 0.6f);
    m_pView->UpdateFrustum();
    gfx_RenderQueue::SetView(m_pView);
    gfx_RenderQueue::SelectViewport(0);
    Renderer_ClearView(m_pView);
    scn_Scene::Get()->Draw(m_pView);
  }

 private:
  Matrix44 m_Matrix;
};

}  // namespace

int game_Application::CmdWeather(int argc, char** argv) {
  char* end = nullptr;
  const long setting = argc >= 2 ? std::strtol(argv[1], &end, 10) : -1;
  const bool settingOk = argc >= 2 && end != argv[1] && *end == '\0' && setting >= 0 && setting <= 5;
  long seconds = 0;
  bool secondsOk = true;
  if (argc >= 3) {
    seconds = std::strtol(argv[2], &end, 10);
    secondsOk = end != argv[2] && *end == '\0' && seconds >= 0 && seconds <= 3600;
  }
  if (!settingOk || !secondsOk || argc > 4) {
    Con_Refuse("usage: weather SETTING [SECONDS [TRACK]] (setting 0 changing, 1-5 fixed; 0 to 3600 seconds)");
    return 0;
  }
  // Over a circuit: its landscape (and with it the lights, the "sun" among them).
  Vec4 boundsMin{-1000.0f, 0.0f, -1000.0f, 1.0f}, boundsMax{1000.0f, 80.0f, 1000.0f, 1.0f};
  bool landscape = false;
  if (argc == 4) {
    const info_Track* track = info_TrackList::Get()->Find(argv[3]);
    if (track == nullptr) {
      Con_Refuse("weather: there is no track named %s", argv[3]);
      return 0;
    }
    const std::string stem = std::string("tracks\\") + track->name + "\\" + track->name;
    g_FarDistance = g_TrackFarZ;
    if (!scn_Scene::Get()->LoadLandscape(stem.c_str())) {
      Con_Refuse("weather: the landscape of %s does not load", track->name);
      return 0;
    }
    LandscapeRenderable* l = scn_Scene::Get()->GetLandscape();
    l->m_NearBand = track->nearLOD;
    l->m_FarBand = track->farLOD;
    l->GetBounds(boundsMin, boundsMax);
    landscape = true;
  }
  g_Options.weather = static_cast<int>(setting);
  wx_Profiles* profiles = wx_GetProfiles();
  wx_GenerateProfiles(profiles);
  // The weather runs on a clock of the command's own, from 0, a frame at a time.
  s_CommandClock = 0.0f;
  wx_Weather::SetRaceClock([] { return s_CommandClock; });
  wx_Weather* weather = wx_Weather::Get();
  weather->Reset();
  weather->Start(nullptr, boundsMin, boundsMax);
  // The camera looks 90 degrees to the side of the sun, over the middle of the
  // landscape from above its highest point, or from just above the ground.
  const float* sun = weather->GetSun()->GetDirection();
  const float heading = Float_Atan2(-sun[0], -sun[2]) + 1.5707964f;
  const Vec4 eye = landscape ? Vec4{(boundsMin.x + boundsMax.x) * 0.5f, boundsMax.y + 5.0f, (boundsMin.z + boundsMax.z) * 0.5f, 1.0f}
                             : Vec4{0.0f, 2.0f, 0.0f, 1.0f};
  WeatherCamera* camera = new WeatherCamera(eye, heading);
  cam_Manager* cameras = cam_Manager::Get();
  cameras->Add(camera);
  cameras->Select(camera);
  // Each frame draws the sky; the frame's end updates the weather (a scene object).
  for (long frame = 0; frame < seconds * 60; ++frame) {
    s_CommandClock = static_cast<float>(frame + 1) / 60.0f;
    cameras->Update(1.0f / 60.0f);
    cameras->RenderFrame();
    cameras->PostRender();
  }
  const int p = weather->GetProfileIndex();
  // The tint is named by how it is drawn: the weather's rain flag (IsAdditive, 1 in rain)
  // is the renderer's blend switch, so rain blends the band over the picture and dry
  // weather adds it.
  const sky_RainTint* tint = weather->GetTint();
  std::printf("Weather setting %ld after %ld s: profile %d (%d steps, forecast \"%s\"), rain step %d%s%s\n", setting,
              seconds, p, static_cast<int>(profiles->steps[p].size()), kForecastNames[profiles->forecast[p]],
              weather->GetRainStep(), weather->IsRaining() ? ", raining" : "",
              weather->IsRainFalling() ? ", rain falling" : "");
  std::printf("  wetness %.3f%s; tint %s alpha %d band %.2f; sun %s; clouds darkness %.3f\n",
              static_cast<double>(weather->GetWetness()), weather->IsWet() ? " (wet)" : "",
              tint->IsAdditive() ? "blended" : "additive", tint->GetAlpha(), static_cast<double>(tint->GetBandHeight()),
              weather->GetSun()->IsShown() ? "shown" : "hidden", static_cast<double>(weather->GetClouds()->GetDarkness()));
  cameras->Remove(camera);
  delete camera;
  wx_Weather::Destroy();
  if (landscape) scn_Scene::Get()->FreeLandscape();
  wx_Weather::SetRaceClock([] { return g_GameApp != nullptr ? g_GameApp->RaceTime() : 0.0f; });
  return 0;
}
