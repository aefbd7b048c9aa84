// The player camera of a one-player race: "player", following the player's car.
#pragma once

#include "tv/camera/cam_PlayerView.h"

class cam_Player : public cam_PlayerView {
 public:
  // Follows the car (its body matrix) for player 0.
  explicit cam_Player(const Matrix44* car) : cam_PlayerView("player", 1) { SetTarget(0, car); }
};
