// The player-camera base: a race camera with one car view per player (player 0, and
// player 1 on the split screen), one list of view modes per player (a cam_ViewSelector
// that the derived camera installs) and one cycling switch per player, off while the
// player looks back.
//
// The view button steps through the list (NextPosition, PreviousPosition: 1 when the
// list wrapped); the TV director's cut to the player's car picks a position at random.
// Every step first synchronises the selector with the car view's mode, because the car
// view may change its mode on its own (a car rolled over falls back to mode 0; looking
// back forces the look-back mode). A mode absent from the list leaves the index one past
// the end: the next step forward lands on the list's second entry, backward on its last.
#pragma once

#include "tv/camera/cam_RaceCamera.h"
#include "tv/camera/cam_ViewSelector.h"

class hud_CarView;

class cam_PlayerView : public cam_RaceCamera {
 public:
  explicit cam_PlayerView(const char* name);

  virtual void SetCornerSignEnabled(int player, int on) {}
  virtual int IsCornerSignEnabled(int player) { return 0; }
  virtual void SetViewMode(int player, int mode) {}
  // Holds (on) or releases the look-back view.
  virtual void LookBack(int player, int on) {}
  virtual void UseRaceViews() {}
  virtual void UseDirectorViews() {}
  virtual void UseReplayViews() {}
  virtual hud_CarView* GetCarView(int player) = 0;
  virtual void OnShown(int player, float value) {}

  // Installs the player's list and applies its current entry; nothing at all while the
  // player's cycling is off.
  void UseSelector(int player, cam_ViewSelector* selector);
  void SetCyclingEnabled(int player, int flag);
  int IsCyclingEnabled(int player) const;
  int NextPosition(int player);
  int PreviousPosition(int player);
  void RandomPosition(int player);
  // The list's entry for the car view's mode; the car view's own mode when the list
  // does not hold it.
  int CurrentPosition(int player);
  void SyncSelector(int player);
  cam_ViewSelector* Selector(int player) const;

 private:
  static int Slot(int player) { return player == 0 ? 0 : 1; }

  cam_ViewSelector* m_pSelector[2] = {};
  int m_CyclingEnabled[2] = {1, 1};
};
