// The split-screen camera, "twoplayer_cam": two car views, player 0 on the upper half and
// player 1 on the lower. Racing each player steps through 6, 8, 7 (both start in 8); in a
// replay both step through 6, 8, 10 with one shared selector; looking back shows mode 10.
// Its render draws both halves with the track's split-screen detail distances and a low
// helmet threshold, skips fog, rain and sun glow, and draws no mirror.
#pragma once

#include "hud/hud_CarView.h"
#include "tv/camera/cam_PlayerView.h"

class cam_TwoPlayer : public cam_PlayerView {
 public:
  static constexpr int kLookBackMode = 10;

  // trackName: the client's track, whose description gives the split detail distances.
  cam_TwoPlayer(hud_ViewedCar* first, hud_ViewedCar* second, const char* trackName);
  ~cam_TwoPlayer() override;

  void SetUpViewport() override {}
  void Activate() override {}
  void Render() override;
  void Deactivate() override {}
  void Update(float dt) override;
  void PostRender() override;
  int GetShotTextId(int player) override { return View(player).GetViewModeTextId(); }
  hud_ViewedCar* GetTarget(int player) override { return View(player).GetCar(); }
  int SetTarget(int player, hud_ViewedCar* car) override;
  void SetCornerSignEnabled(int player, int on) override { View(player).SetCornerSignEnabled(on); }
  int IsCornerSignEnabled(int player) override { return View(player).IsCornerSignEnabled() != 0 ? 1 : 0; }
  void SetViewMode(int player, int mode) override { View(player).SetViewMode(mode); }
  void LookBack(int player, int on) override;
  void UseRaceViews() override;
  void UseReplayViews() override;
  hud_CarView* GetCarView(int player) override { return &View(player); }

  float NearLod() const { return m_SplitLod[0]; }
  float FarLod() const { return m_SplitLod[1]; }

 private:
  hud_CarView& View(int player) { return player == 0 ? m_First : m_Second; }
  cam_SplitViewSelector& Split(int player) { return player == 0 ? m_Split[0] : m_Split[1]; }

  hud_CarView m_First;
  hud_CarView m_Second;
  cam_SplitViewSelector m_Split[2] = {cam_SplitViewSelector(0), cam_SplitViewSelector(0)};
  cam_SplitReplayViewSelector m_SplitReplay{0};
  float m_SplitLod[2] = {-1.0f, 0.0f};
  int m_LookBackMode = kLookBackMode;
};
