// What the car view (hud_CarView) and the race cameras read of the car they show. The
// client car lives above the HUD and the cameras, so it fills in this interface and they
// reach it only through here: its world matrix and motion, the track surface under a
// point near it, its driving-aid hint, its flag-6 word, its sound id, its in-car, ghost
// and shown words, its team number, and the client's clock and intro-over flag.
#pragma once

#include "core/maths/Matrix44.h"
#include "core/maths/Vector.h"

class hud_CarView;

class hud_ViewedCar {
 public:
  virtual ~hud_ViewedCar() = default;

  // The world matrix: rows side, up, forward, position.
  virtual const Matrix44& ViewMatrix() const = 0;
  // Velocity (units per second), speed (m/s) and forward acceleration.
  virtual Vec4 ViewVelocity() const = 0;
  virtual float ViewSpeed() const = 0;
  virtual float ViewForwardAcceleration() const = 0;
  // The state word the chase view treats specially when it is -1.
  virtual int ViewStateWord() const = 0;
  // 1 when the point lies over the track surface (its y becomes the surface's height),
  // searching from the car's surface hint; 0 elsewhere.
  virtual int ViewOverTrack(Vec4& point) const = 0;
  // The driving-aid hint: kind 1-6 (-1 none) and side (0 left, 1 right).
  virtual int ViewAidKind() const = 0;
  virtual int ViewAidSide() const = 0;
  // The word set by race flag kind 6 (the message strip replaces the indicators).
  virtual int ViewFlag6() const = 0;
  // The first word of the car's sound source.
  virtual int ViewSoundId() const = 0;
  // 1 while the eye sits in the car (the sun and rain of the view follow it); the car
  // view showing the car sets it each frame.
  virtual int ViewInCar() const = 0;
  virtual void SetInCar(int value) = 0;
  virtual int ViewGhost() const = 0;
  virtual int ViewShown() const = 0;
  // The team number of the car's driver entry ("teamno", 1 for the first team).
  virtual int ViewTeamNumber() const = 0;
  // The car view showing this car (set and cleared by the car view).
  virtual void SetCarView(hud_CarView* view) = 0;
  virtual hud_CarView* CarView() const = 0;
  // The client's session clock (stops while paused) and its intro-over flag.
  virtual float ViewClientTime() const = 0;
  virtual int ViewIntroOver() const = 0;
};
