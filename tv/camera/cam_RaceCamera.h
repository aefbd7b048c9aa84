// The race camera: every camera through which a race is watched. Beside the camera's own
// operations it names its current shot for the screen (a text id, -1 none) and may follow
// a target car per player (callers pass player 0; only the split screen looks at it).
#pragma once

#include "render/camera/cam_Camera.h"

class hud_ViewedCar;

class cam_RaceCamera : public cam_Camera {
 public:
  explicit cam_RaceCamera(const char* name) : cam_Camera(name) {}

  // The text id naming what the camera shows for the player; -1: no shot name.
  virtual int GetShotTextId(int player) { return -1; }
  // The followed car; null: none.
  virtual hud_ViewedCar* GetTarget(int player) { return nullptr; }
  // Follows car: 1 when taken, 0 when refused.
  virtual int SetTarget(int player, hud_ViewedCar* car) { return 0; }
};

// The render sequence shared by the race cameras: make the view current, clear it,
// select viewport 0 and draw layers first to last of the scene.
void cam_DrawThroughView(gfx_View* view, int first, int last);
