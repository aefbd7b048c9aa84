/*
 * Builds a garage_CarSetup that refers into the set-up entry's parts, so the garage reads and
 * changes the entry itself rather than a copy.
 */
#include "server/race/sv_GarageSetup.h"

#include "server/physics/sim_Setup.h"
#include "server/physics/vantrasv_CarDynamics.h"

garage_CarSetup sv_GarageCarSetup(sim_SetupEntry* entry) {
  garage_CarSetup view;
  // Without the track part or the team part nothing is filled in, not even the aids, fuel or pit
  // plan the entry may still hold.
  if (entry == nullptr || entry->playerTrack == nullptr || entry->team == nullptr) return view;
  sim_TrackPart& track = *entry->playerTrack;
  view.aeroFrontAngle = &track.aeroFrontAngle;
  view.aeroRearAngle = &track.aeroRearAngle;
  view.rideHeight = &track.rideHeight;
  view.steeringAngle = &track.steeringAngle;
  view.brakesFront = &track.brakesFront;
  view.brakesRear = &track.brakesRear;
  view.bumpDamping = track.bumpDamping;
  view.reboundDamping = track.reboundDamping;
  view.springConst = track.springConst;
  view.antirollFront = &track.antirollFront;
  view.antirollRear = &track.antirollRear;
  view.camber = track.camber;
  view.forwardGears = &entry->team->forwardGears;
  view.gear = entry->team->gear;
  view.gearRecip = entry->team->gearRecip;
  // The aids, car and pit-plan parts are each optional; a missing one leaves its members as the
  // default view has them.
  if (entry->aids != nullptr) {
    view.tyreCompound = &entry->aids->tyreCompound;
    view.tyreChoice = &entry->aids->tyreChoice;
  }
  if (entry->car != nullptr) view.fuel = entry->car->FuelWord();
  if (entry->pitPlan != nullptr) {
    view.pitPlan = entry->pitPlan;
    // The capacity is set only together with the plan pointer, so the view never has a capacity
    // without a plan.
    view.pitPlanCapacity = sim_SetupEntry::kPitPlanWords;
  }
  return view;
}
