// A car's set-up values as the garage sees them, for the garage's tests, and the session
// view of it.
#pragma once

#include "hud/garage/garage_SetupRecord.h"

// Holds one car's set-up values as plain fields. Setup hands out pointers into these fields, so a
// FakeCar must outlive every garage_CarSetup it returns and stay in place while one is used.
struct FakeCar {
  explicit FakeCar(int gears) : forwardGears(gears) {
    for (int g = 0; g < 7; ++g) {
      // Ratios fall by 1.5 from 17.0, so g = 6 gives 8.0. All seven are filled whatever
      // forwardGears says.
      gear[g] = 17.0f - 1.5f * static_cast<float>(g);
      gearRecip[g] = 1.0f / gear[g];
    }
  }
  float aeroFront = 0.01f, aeroRear = 0.01f;
  int tyreCompound = 0, tyreChoice = 0;
  float fuel = 30.0f;
  int forwardGears;
  float gear[7] = {}, gearRecip[7] = {};
  float brakesFront = 3025.0f, brakesRear = 2475.0f;
  float rideHeight = 0.07f;
  float bump[4] = {-6000.0f, -6000.0f, -7800.0f, -7800.0f};
  float rebound[4] = {-9000.0f, -9000.0f, -10000.0f, -10000.0f};
  float spring[4] = {50000.0f, 50000.0f, 80000.0f, 80000.0f};
  float antirollFront = 100000.0f, antirollRear = 160000.0f;
  float steering = 1.5f;
  float camber[4] = {-0.02f, 0.02f, 0.02f, -0.02f};
  int pit[52] = {};

  garage_CarSetup Setup() {
    garage_CarSetup s;
    s.aeroFrontAngle = &aeroFront;
    s.aeroRearAngle = &aeroRear;
    s.tyreCompound = &tyreCompound;
    s.tyreChoice = &tyreChoice;
    s.fuel = &fuel;
    s.forwardGears = &forwardGears;
    s.gear = gear;
    s.gearRecip = gearRecip;
    s.brakesFront = &brakesFront;
    s.brakesRear = &brakesRear;
    s.rideHeight = &rideHeight;
    s.bumpDamping = bump;
    s.reboundDamping = rebound;
    s.springConst = spring;
    s.antirollFront = &antirollFront;
    s.antirollRear = &antirollRear;
    s.steeringAngle = &steering;
    s.camber = camber;
    s.pitPlan = pit;
    // Matches the size of pit. The tests use pit[0] as the stop count and pit[1] onward as stop
    // laps.
    s.pitPlanCapacity = 52;
    return s;
  }
};

// Forwards the set-up and the wet-tyre choice to the referenced car, which must outlive it. The
// test and wet flags are flipped by the tests to pick a session case.
struct FakeSession : garage_SessionCar {
  explicit FakeSession(FakeCar& c) : car(c) {}
  garage_CarSetup CarSetup() override { return car.Setup(); }
  int InTestSession() override { return test; }
  int WetAtStart() override { return wet; }
  void SetWetTyres(int w) override { car.tyreChoice = w; }
  FakeCar& car;
  int test = 0;
  int wet = 0;
};
