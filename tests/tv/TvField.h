// A scripted field for the TV director and its captions: cars whose facts and interest
// a test writes, a player and a director camera that name their shots.
#pragma once

#include <map>
#include <vector>

#include "core/system/sys_FrameTimer.h"
#include "render/camera/cam_Manager.h"
#include "render/camera/cam_SceneCamera.h"
#include "render/device/Renderer.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "soundclient/snd_Commentary.h"
#include "tests/tv/RaceCameraFixtures.h"
#include "tv/camera/cam_RaceCamera.h"
#include "tv/director/tv_DirectorClient.h"

namespace tvtest {

// Draws the scene through a view of its own: frames in which the layers' objects (the
// captions, the introduction) draw as they do in a race.
struct SceneCamera : cam_SceneCamera {
  SceneCamera() : cam_SceneCamera("scene") {}
};

// One drawn frame at game time t through the current camera.
inline void FrameAt(float t) {
  sys_FrameTimer::SetTime(t);
  cam_Manager::Get()->Update(1.0f / 60.0f);
  cam_Manager::Get()->RenderFrame();
  cam_Manager::Get()->PostRender();
}

// A camera that names its shot and holds a target.
struct ShotCamera : cam_RaceCamera {
  int text;
  hud_ViewedCar* target = nullptr;
  ShotCamera(const char* name, int textId) : cam_RaceCamera(name), text(textId) {}
  void SetUpViewport() override {}
  void Activate() override {}
  void Deactivate() override {}
  void Render() override {}
  int GetShotTextId(int) override { return text; }
  hud_ViewedCar* GetTarget(int) override { return target; }
  int SetTarget(int, hud_ViewedCar* car) override {
    target = car;
    return 1;
  }
};

// A field of cars whose facts and interest the test writes.
struct Field : tv_DirectorClient {
  std::vector<TestCar*> cars;
  std::map<const hud_ViewedCar*, tv_CarFacts> facts;
  std::map<const hud_ViewedCar*, snd_Commentary> commentary;
  hud_ViewedCar* viewed = nullptr;
  int laps = 10;
  ShotCamera player{"player", 120}, director{"vantra_director", 125};
  std::vector<hud_ViewedCar*> asked;
  int detectCalls = 0;

  explicit Field(int count) : cars(static_cast<std::size_t>(count)) {
    for (int i = 0; i < count; ++i) {
      cars[static_cast<std::size_t>(i)] = new TestCar;
      tv_CarFacts& f = facts[cars[static_cast<std::size_t>(i)]];
      f.id = i;
      f.position = i;
      f.lap = 1;
      f.upperName = "DRIVER";
      f.teamUpperName = "TEAM";
      f.carNumber = i + 1;
      commentary[cars[static_cast<std::size_t>(i)]].interest = 0.0f;
    }
    viewed = count > 0 ? cars[0] : nullptr;
    cam_Manager::Get()->Add(&player);
    cam_Manager::Get()->Add(&director);
    cam_Manager::Get()->Select(&director);
  }
  ~Field() override {
    cam_Manager::Get()->Remove(&player);
    cam_Manager::Get()->Remove(&director);
    for (TestCar* c : cars) delete c;
  }
  void Laps(int lap) {
    for (TestCar* c : cars) facts[c].lap = lap;
  }

  int DirectorCarCount() const override { return static_cast<int>(cars.size()); }
  hud_ViewedCar* DirectorCar(int index) const override { return cars[static_cast<std::size_t>(index)]; }
  void DirectorFacts(const hud_ViewedCar* car, tv_CarFacts& out) const override {
    auto it = facts.find(car);
    out = it != facts.end() ? it->second : tv_CarFacts{};
  }
  snd_Commentary* DirectorCommentary(const hud_ViewedCar* car) const override {
    auto it = commentary.find(car);
    return it != commentary.end() ? const_cast<snd_Commentary*>(&it->second) : nullptr;
  }
  void DirectorDetectEvents(hud_ViewedCar*) override { ++detectCalls; }
  int DirectorRaceLaps() const override { return laps; }
  hud_ViewedCar* DirectorViewedCar() const override { return viewed; }
  void DirectorAskViewCar(hud_ViewedCar* car) override {
    asked.push_back(car);
    viewed = car;
  }
  void DirectorAskNextCar() override {}
  void DirectorShowDirectorCamera() override { cam_Manager::Get()->Select(&director); }
  void DirectorShowPlayerCamera() override { cam_Manager::Get()->Select(&player); }
  cam_Camera* DirectorPlayerCamera() const override { return const_cast<ShotCamera*>(&player); }
  cam_Camera* DirectorRaceDirectorCamera() const override { return const_cast<ShotCamera*>(&director); }
  cam_Camera* DirectorPitCamera() const override { return nullptr; }
  cam_Camera* DirectorRailCamera() const override { return nullptr; }
  float DirectorClock() const override { return sys_FrameTimer::GetTime(); }
  // The weekend introduction's grid: car j in slot j.
  hud_ViewedCar* IntroGridCar(int slot) const override {
    return slot >= 0 && slot < static_cast<int>(cars.size()) ? cars[static_cast<std::size_t>(slot)] : nullptr;
  }
  void IntroSetRaceReady() override { raceReady = 1; }
  const race_GrandPrix* IntroGrandPrix() const override { return race; }
  const race_GrandPrix* race = nullptr;
  int raceReady = 0;
};

}  // namespace tvtest
