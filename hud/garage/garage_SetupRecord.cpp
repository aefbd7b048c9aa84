/*
 * Moves a car's set-up between the simulator values a garage_CarSetup points at and a 120-byte
 * garage_SetupRecord, checks records from outside, and keeps the stored and default records in
 * globals across sessions. Reading and writing skip each null pointer and do nothing at all when
 * the front-wing pointer is null. Records travel as 30 little-endian words through ToBytes and
 * FromBytes. StoreSetup sets both flags and captures the car; ApplyStoredSetup writes that capture
 * back only while both flags are set and outside test sessions.
 */
#include "hud/garage/garage_SetupRecord.h"

#include <cmath>
#include <cstring>

int g_GarageKeepSetup = 0;
int g_GarageHasStoredSetup = 0;
garage_SetupRecord g_GarageStoredSetup = {};
garage_SetupRecord g_GarageDefaultSetup = {};

namespace {

// 30 words, because the record is 120 bytes and every field is 4 bytes wide.
constexpr int kWords = garage_SetupRecord::kBytes / 4;

// Writes the lowest byte first, so 0x11223344 becomes 44 33 22 11 whatever the host's byte order;
// GetWord reverses it.
void PutWord(std::uint8_t* out, std::uint32_t w) {
  for (int b = 0; b < 4; ++b) out[b] = static_cast<std::uint8_t>(w >> (8 * b));
}

std::uint32_t GetWord(const std::uint8_t* in) {
  std::uint32_t w = 0;
  for (int b = 0; b < 4; ++b) w |= static_cast<std::uint32_t>(in[b]) << (8 * b);
  return w;
}

}  // namespace

// The record's memory is read as 30 host-order words, and each is laid out little-endian, so the
// bytes are the same on any host.
void garage_SetupRecord::ToBytes(std::uint8_t* out) const {
  std::uint32_t words[kWords];
  std::memcpy(words, this, sizeof(words));
  for (int i = 0; i < kWords; ++i) PutWord(out + 4 * i, words[i]);
}

garage_SetupRecord garage_SetupRecord::FromBytes(const std::uint8_t* in) {
  std::uint32_t words[kWords];
  for (int i = 0; i < kWords; ++i) words[i] = GetWord(in + 4 * i);
  garage_SetupRecord record;
  std::memcpy(&record, words, sizeof(words));
  return record;
}

// Returns 0 at the first failed test; the finite test is what catches NaN, since a NaN brake share
// fails both comparisons below and would pass the range check.
int garage_CheckSetupRecord(const garage_SetupRecord& r) {
  if (r.stops < 0 || r.stops > garage_SetupRecord::kMaxStops) return 0;
  if (r.dryCompound < 0 || r.dryCompound > 1 || r.wetTyres < 0 || r.wetTyres > 1) return 0;
  const float floats[] = {r.frontWing,    r.rearWing,      r.fuel,         r.brakeShare,   r.rideHeight,
                          r.frontBump,    r.rearBump,      r.frontRebound, r.rearRebound,  r.frontSpring,
                          r.rearSpring,   r.frontAntiroll, r.rearAntiroll, r.steering,     r.frontCamber,
                          r.rearCamber,   r.gear[0],       r.gear[1],      r.gear[2],      r.gear[3],
                          r.gear[4],      r.gear[5],       r.gear[6]};
  for (float f : floats) {
    if (!std::isfinite(f)) return 0;
  }
  if (r.brakeShare < 0.0f || r.brakeShare > 1.0f) return 0;
  return 1;
}

int garage_CarSetup::GearCount() const {
  const int n = forwardGears != nullptr ? *forwardGears : 0;
  // Clamps to 0..7, so a count of 9 gives 7 and a missing count gives 0; the gear loops use this
  // as their bound.
  return n < 0 ? 0 : (n > garage_SetupRecord::kGears ? garage_SetupRecord::kGears : n);
}

void garage_CarSetup::SettleGear(int g) const {
  if (gear == nullptr || gearRecip == nullptr || g < 0 || g >= garage_SetupRecord::kGears) return;
  // A gear of 2.5 sets the reciprocal to 0.4; a zero gear leaves the old reciprocal as it was.
  if (gear[g] != 0.0f) gearRecip[g] = 1.0f / gear[g];
}

void garage_ReadCarSetup(const garage_CarSetup& car, garage_SetupRecord& out) {
  if (!car.Valid()) return;
  out.frontWing = *car.aeroFrontAngle;
  out.rearWing = *car.aeroRearAngle;
  if (car.tyreCompound != nullptr) out.dryCompound = *car.tyreCompound;
  if (car.tyreChoice != nullptr) out.wetTyres = *car.tyreChoice;
  if (car.fuel != nullptr) out.fuel = *car.fuel;
  const int gears = car.GearCount();
  for (int g = 0; g < gears && car.gear != nullptr; ++g) out.gear[g] = car.gear[g];
  if (car.brakesFront != nullptr && car.brakesRear != nullptr) {
    // A front of 60 and a rear of 40 give a sum of 100 and a share of 0.6.
    const float sum = *car.brakesFront + *car.brakesRear;
    // mend: a brake sum of 0 divided by zero; such a car keeps an even share.
    out.brakeShare = sum != 0.0f ? *car.brakesFront / sum : 0.5f;
  }
  if (car.rideHeight != nullptr) out.rideHeight = *car.rideHeight;
  using C = garage_CarSetup;
  if (car.bumpDamping != nullptr) {
    // Only the right-hand corner of each axle is read.
    out.frontBump = car.bumpDamping[C::kFrontRight];
    out.rearBump = car.bumpDamping[C::kRearRight];
  }
  if (car.reboundDamping != nullptr) {
    out.frontRebound = car.reboundDamping[C::kFrontRight];
    out.rearRebound = car.reboundDamping[C::kRearRight];
  }
  if (car.springConst != nullptr) {
    out.frontSpring = car.springConst[C::kFrontRight];
    out.rearSpring = car.springConst[C::kRearRight];
  }
  if (car.antirollFront != nullptr) out.frontAntiroll = *car.antirollFront;
  if (car.antirollRear != nullptr) out.rearAntiroll = *car.antirollRear;
  if (car.steeringAngle != nullptr) out.steering = *car.steeringAngle;
  if (car.camber != nullptr) {
    out.frontCamber = car.camber[C::kFrontRight];
    out.rearCamber = car.camber[C::kRearRight];
  }
  if (car.pitPlan != nullptr) {
    int n = car.pitPlan[0];
    // The car's own plan can hold more stops than the record has room for; the record
    // keeps the first four.
    if (n < 0) n = 0;
    if (n > garage_SetupRecord::kMaxStops) n = garage_SetupRecord::kMaxStops;
    // pitPlan[0] holds the count, so a capacity of 3 words leaves room for 2 laps: a count of 5
    // becomes 4, then 2.
    if (n > car.pitPlanCapacity - 1) n = car.pitPlanCapacity - 1;
    out.stops = n;
    for (int i = 0; i < n; ++i) out.stopLap[i] = car.pitPlan[1 + i];
  }
}

void garage_WriteCarSetup(const garage_CarSetup& car, const garage_SetupRecord& in) {
  if (!car.Valid()) return;
  *car.aeroFrontAngle = in.frontWing;
  *car.aeroRearAngle = in.rearWing;
  const int gears = car.GearCount();
  for (int g = 0; g < gears && car.gear != nullptr; ++g) {
    car.gear[g] = in.gear[g];
    // Each gear refreshes its reciprocal as soon as it is written.
    car.SettleGear(g);
  }
  if (car.fuel != nullptr) *car.fuel = in.fuel;
  if (car.tyreChoice != nullptr) *car.tyreChoice = in.wetTyres;
  if (car.tyreCompound != nullptr) *car.tyreCompound = in.dryCompound;
  if (car.brakesFront != nullptr && car.brakesRear != nullptr) {
    // The car's brake total is kept and split by the share: a total of 100 with a share of 0.6
    // gives front 60 and rear 40, so reading it back gives 0.6 again.
    const float total = *car.brakesFront + *car.brakesRear;
    *car.brakesFront = in.brakeShare * total;
    *car.brakesRear = (1.0f - in.brakeShare) * total;
  }
  if (car.rideHeight != nullptr) *car.rideHeight = in.rideHeight;
  using C = garage_CarSetup;
  if (car.bumpDamping != nullptr) {
    car.bumpDamping[C::kFrontRight] = in.frontBump;
    car.bumpDamping[C::kRearRight] = in.rearBump;
  }
  if (car.reboundDamping != nullptr) {
    car.reboundDamping[C::kFrontRight] = in.frontRebound;
    car.reboundDamping[C::kRearRight] = in.rearRebound;
  }
  if (car.springConst != nullptr) {
    car.springConst[C::kFrontRight] = in.frontSpring;
    car.springConst[C::kRearRight] = in.rearSpring;
  }
  if (car.antirollFront != nullptr) *car.antirollFront = in.frontAntiroll;
  if (car.antirollRear != nullptr) *car.antirollRear = in.rearAntiroll;
  if (car.steeringAngle != nullptr) *car.steeringAngle = in.steering;
  if (car.camber != nullptr) {
    car.camber[C::kFrontRight] = in.frontCamber;
    car.camber[C::kRearRight] = in.rearCamber;
    // A front camber of 1.5 sets the front-left corner to -1.5.
    car.camber[C::kFrontLeft] = -in.frontCamber;
    car.camber[C::kRearLeft] = -in.rearCamber;
  }
  // The plan needs the count plus one words; a count outside 0..4 or too large for the capacity
  // leaves the whole plan, count included, as it was.
  if (car.pitPlan != nullptr && in.stops >= 0 && in.stops <= garage_SetupRecord::kMaxStops &&
      in.stops < car.pitPlanCapacity) {
    car.pitPlan[0] = in.stops;
    for (int i = 0; i < in.stops; ++i) car.pitPlan[1 + i] = in.stopLap[i];
  }
}

void garage_SetKeepSetup(int flag) {
  g_GarageKeepSetup = flag;
  // Clearing keep also drops the has-stored flag, so ApplyStoredSetup does nothing until
  // StoreSetup runs again; the record's bytes stay.
  if (flag == 0) g_GarageHasStoredSetup = 0;
}

void garage_SaveDefaultSetup(garage_SessionCar& car) { garage_ReadCarSetup(car.CarSetup(), g_GarageDefaultSetup); }

void garage_ApplyStoredSetup(garage_SessionCar& car) {
  if (car.InTestSession() || !g_GarageKeepSetup || !g_GarageHasStoredSetup) return;
  const garage_CarSetup setup = car.CarSetup();
  if (!setup.Valid()) return;
  garage_WriteCarSetup(setup, g_GarageStoredSetup);
  // The wet-tyre choice also goes through the session car's refit, besides the tyreChoice value
  // that was just written.
  car.SetWetTyres(g_GarageStoredSetup.wetTyres);
}

void garage_StoreSetup(garage_SessionCar& car) {
  if (car.InTestSession()) return;
  g_GarageHasStoredSetup = 1;
  // Storing turns keep on as well, so the next ApplyStoredSetup writes this capture back.
  g_GarageKeepSetup = 1;
  garage_ReadCarSetup(car.CarSetup(), g_GarageStoredSetup);
}

void garage_FitTyresForWeather(garage_SessionCar& car) {
  // Only wetTyres changes and the has-stored flag is untouched, so the choice reaches a later
  // ApplyStoredSetup only if a set-up was stored.
  g_GarageStoredSetup.wetTyres = car.WetAtStart() ? 1 : 0;
  car.SetWetTyres(g_GarageStoredSetup.wetTyres);
}

void garage_ForgetMachine() {
  g_GarageKeepSetup = 0;
  g_GarageHasStoredSetup = 0;
  // Both records are zeroed along with the flags.
  g_GarageStoredSetup = {};
  g_GarageDefaultSetup = {};
}
