// The one-player camera, "player": one car view over the full screen. Racing it steps
// through modes 0, 1, 2 (starting from the options' camera choice), in a replay through
// 1, 0, 3, 4 and with the TV director through 1, 3, 4; looking back shows mode 4. Its
// render draws the mirror first in modes 0 and 2, the scene to the translucent layer,
// the car view's indicators and corner sign, then the overlay layers.
#pragma once

#include "hud/hud_CarView.h"
#include "tv/camera/cam_PlayerView.h"

class cam_Player : public cam_PlayerView {
 public:
  static constexpr int kLookBackMode = 4;

  explicit cam_Player(hud_ViewedCar* car);
  ~cam_Player() override = default;

  void SetUpViewport() override {}
  void Activate() override {}
  void Render() override;
  void Deactivate() override {}
  void Update(float dt) override;
  void PostRender() override;
  int GetShotTextId(int player) override { return m_CarView.GetViewModeTextId(); }
  hud_ViewedCar* GetTarget(int player) override { return m_CarView.GetCar(); }
  int SetTarget(int player, hud_ViewedCar* car) override;
  void SetCornerSignEnabled(int player, int on) override { m_CarView.SetCornerSignEnabled(on); }
  int IsCornerSignEnabled(int player) override { return m_CarView.IsCornerSignEnabled() != 0 ? 1 : 0; }
  void SetViewMode(int player, int mode) override { m_CarView.SetViewMode(mode); }
  void LookBack(int player, int on) override;
  void UseRaceViews() override;
  void UseDirectorViews() override;
  void UseReplayViews() override;
  hud_CarView* GetCarView(int player) override { return &m_CarView; }

 private:
  cam_RaceViewSelector m_RaceSelector{0};
  cam_ReplayViewSelector m_ReplaySelector{0};
  cam_DirectorViewSelector m_DirectorSelector{0};
  int m_LookBackMode = kLookBackMode;
  hud_CarView m_CarView;
};

// Sets the sun's in-car word and the rain's drawn word from the car (before each
// player's view is drawn).
void cam_SetWeatherWords(const hud_ViewedCar* car);
