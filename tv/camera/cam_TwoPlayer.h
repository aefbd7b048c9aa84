// The player camera of a two-player race: "player", the screen split in two halves, the
// first car on top.
#pragma once

#include "tv/camera/cam_PlayerView.h"

class cam_TwoPlayer : public cam_PlayerView {
 public:
  cam_TwoPlayer(const Matrix44* first, const Matrix44* second) : cam_PlayerView("player", 2) {
    SetTarget(0, first);
    SetTarget(1, second);
  }
};
