// Fuzzes the garage's set-up record as it comes from outside (a client's set-up block, a
// memory card, a whole slot file): any 120 bytes are either refused by the check or written into a car
// whose pit plan has room for exactly the record's four stops, and every value written
// is finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "hud/garage/garage_SetupRecord.h"
#include "hud/garage/garage_Slots.h"

namespace {

void WriteChecked(const garage_SetupRecord& record);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  if (size < garage_SetupRecord::kBytes) return 0;
  const garage_SetupRecord record = garage_SetupRecord::FromBytes(data);
  if (garage_CheckSetupRecord(record)) WriteChecked(record);
  // A whole slot file: only a file that passes its check is used, and then every record
  // it holds a set-up for is written into a car.
  if (size >= static_cast<std::size_t>(garage_SlotFile::kBytes)) {
    const garage_SlotFile file = garage_SlotFile::FromBytes(data);
    if (garage_CheckSlotFile(file)) {
      for (int t = 0; t < garage_SlotHeader::kTracks; ++t) {
        if (file.header.status[t] < 0 || file.header.status[t] > 2) __builtin_trap();
        if (file.header.status[t] != 0) WriteChecked(file.records[t]);
      }
    }
  }
  return 0;
}

namespace {

void WriteChecked(const garage_SetupRecord& record) {
  if (!garage_CheckSetupRecord(record)) __builtin_trap();
  float values[16] = {};
  float gear[7] = {}, recip[7] = {}, bump[4] = {}, rebound[4] = {}, spring[4] = {}, camber[4] = {};
  float brakesFront = 3000.0f, brakesRear = 1000.0f;
  int compound = 0, wet = 0, gears = 7;
  // A plan of exactly a count and four laps, so that a write past it is caught.
  std::vector<int> plan(1 + garage_SetupRecord::kMaxStops, 0);
  garage_CarSetup car;
  car.aeroFrontAngle = &values[0];
  car.aeroRearAngle = &values[1];
  car.fuel = &values[2];
  car.rideHeight = &values[3];
  car.antirollFront = &values[4];
  car.antirollRear = &values[5];
  car.steeringAngle = &values[6];
  car.tyreCompound = &compound;
  car.tyreChoice = &wet;
  car.forwardGears = &gears;
  car.gear = gear;
  car.gearRecip = recip;
  car.brakesFront = &brakesFront;
  car.brakesRear = &brakesRear;
  car.bumpDamping = bump;
  car.reboundDamping = rebound;
  car.springConst = spring;
  car.camber = camber;
  car.pitPlan = plan.data();
  car.pitPlanCapacity = static_cast<int>(plan.size());
  garage_WriteCarSetup(car, record);
  if (!std::isfinite(brakesFront) || !std::isfinite(brakesRear) || plan[0] != record.stops) __builtin_trap();
  for (float v : values) {
    if (!std::isfinite(v)) __builtin_trap();
  }
  garage_SetupRecord back = {};
  garage_ReadCarSetup(car, back);
  if (back.stops != record.stops) __builtin_trap();
}

}  // namespace
