// The garage's set-up record against a car's values, the records it refuses, the set-up
// kept across sessions, and the value steppers and texts of the tiles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "hud/garage/garage_SetupRecord.h"
#include "hud/garage/garage_Tiles.h"
#include "tests/hud/GarageFakeCar.h"
#include "tests/hud/HudTestMachine.h"

TEST(GarageRecord, TransferKeepsTheBrakeTotalThePartnersAndTheCarsGearCount) {
  FakeCar seven(7);
  for (int g = 0; g < 7; ++g) seven.gear[g] = 20.0f - static_cast<float>(g);
  seven.camber[1] = 0.03f;
  seven.camber[2] = 0.04f;
  seven.pit[0] = 2;
  seven.pit[1] = 10;
  seven.pit[2] = 30;
  garage_SetupRecord record = {};
  garage_ReadCarSetup(seven.Setup(), record);
  EXPECT_EQ(record.gear[6], 14.0f);
  EXPECT_EQ(record.stops, 2);
  EXPECT_EQ(record.stopLap[1], 30);

  FakeCar six(6);
  six.gear[6] = 9.9f;
  six.spring[0] = 111.0f;  // left-hand partners stay as they are
  six.bump[3] = 222.0f;
  six.brakesFront = 3000.0f;
  six.brakesRear = 1000.0f;
  record.brakeShare = 0.6f;
  garage_WriteCarSetup(six.Setup(), record);
  EXPECT_EQ(six.gear[5], 15.0f);
  EXPECT_EQ(six.gear[6], 9.9f) << "a six-gear car's seventh gear is not written";
  EXPECT_FLOAT_EQ(six.gearRecip[5], 1.0f / 15.0f);
  EXPECT_FLOAT_EQ(six.brakesFront, 2400.0f);
  EXPECT_FLOAT_EQ(six.brakesRear, 1600.0f);
  EXPECT_EQ(six.spring[0], 111.0f);
  EXPECT_EQ(six.bump[3], 222.0f);
  EXPECT_EQ(six.camber[0], -0.03f);
  EXPECT_EQ(six.camber[3], -0.04f);
  EXPECT_EQ(six.camber[1], 0.03f);
  EXPECT_EQ(six.pit[0], 2);
  EXPECT_EQ(six.pit[2], 30);

  // The record travels as little-endian words, unchanged.
  std::uint8_t bytes[garage_SetupRecord::kBytes];
  record.ToBytes(bytes);
  EXPECT_EQ(bytes[100], 2);  // the stop count's low byte
  const garage_SetupRecord back = garage_SetupRecord::FromBytes(bytes);
  EXPECT_EQ(std::memcmp(&back, &record, sizeof(record)), 0);

  // A car without brakes reads an even share instead of a division by zero.
  FakeCar none(6);
  none.brakesFront = none.brakesRear = 0.0f;
  garage_ReadCarSetup(none.Setup(), record);
  EXPECT_EQ(record.brakeShare, 0.5f);
}

TEST(GarageRecord, RecordsFromOutsideAreCheckedBeforeUse) {
  FakeCar car(6);
  garage_SetupRecord good = {};
  garage_ReadCarSetup(car.Setup(), good);
  ASSERT_EQ(garage_CheckSetupRecord(good), 1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    void (*damage)(garage_SetupRecord&, float, float);
  };
  const Case cases[] = {
      {"five stops", [](garage_SetupRecord& r, float, float) { r.stops = 5; }},
      {"a negative stop count", [](garage_SetupRecord& r, float, float) { r.stops = -1; }},
      {"compound 2", [](garage_SetupRecord& r, float, float) { r.dryCompound = 2; }},
      {"wet word -1", [](garage_SetupRecord& r, float, float) { r.wetTyres = -1; }},
      {"a NaN wing", [](garage_SetupRecord& r, float n, float) { r.frontWing = n; }},
      {"an infinite seventh gear", [](garage_SetupRecord& r, float, float i) { r.gear[6] = i; }},
      {"a brake share above 1", [](garage_SetupRecord& r, float, float) { r.brakeShare = 1.5f; }},
  };
  for (const Case& c : cases) {
    garage_SetupRecord r = good;
    c.damage(r, nan, inf);
    EXPECT_EQ(garage_CheckSetupRecord(r), 0) << c.what;
  }
  // Writing never runs past the four stops the record holds.
  garage_SetupRecord many = good;
  many.stops = 40;
  car.pit[0] = 1;
  garage_WriteCarSetup(car.Setup(), many);
  EXPECT_EQ(car.pit[0], 1);
}

TEST(GarageRecord, TheKeptSetupFollowsTheCarFromSessionToSession) {
  garage_ForgetMachine();
  FakeCar car(6);
  FakeSession session(car);
  garage_SetKeepSetup(0);
  garage_SetKeepSetup(1);
  car.aeroFront = 0.012f;
  garage_StoreSetup(session);
  car.aeroFront = 0.007f;
  garage_ApplyStoredSetup(session);
  EXPECT_EQ(car.aeroFront, 0.012f) << "the stored set-up comes back";

  // A test session neither stores nor applies.
  session.test = 1;
  car.aeroFront = 0.006f;
  garage_StoreSetup(session);
  garage_ApplyStoredSetup(session);
  EXPECT_EQ(car.aeroFront, 0.006f);
  session.test = 0;

  // A new game forgets the stored set-up until one is stored again.
  garage_SetKeepSetup(0);
  garage_SetKeepSetup(1);
  garage_ApplyStoredSetup(session);
  EXPECT_EQ(car.aeroFront, 0.006f);

  // A wet start: the stored record and the car get wets before the default is taken.
  session.wet = 1;
  garage_FitTyresForWeather(session);
  garage_SaveDefaultSetup(session);
  EXPECT_EQ(g_GarageStoredSetup.wetTyres, 1);
  EXPECT_EQ(car.tyreChoice, 1);
  EXPECT_EQ(g_GarageDefaultSetup.wetTyres, 1);
  garage_ForgetMachine();
}

namespace {

std::string Text(const garage_TileContext& c, int tile, int entry) {
  char text[128];
  float fraction = 0.0f;
  const garage_TileValue& v = g_GarageTiles[tile].values[entry];
  v.formatter(c, text, sizeof(text), v.index, &fraction);
  return text;
}

void Step(const garage_TileContext& c, int tile, int entry, int direction) {
  const garage_TileValue& v = g_GarageTiles[tile].values[entry];
  v.stepper(c, v.index, direction);
}

}  // namespace

TEST(GarageTiles, ValuesStepInsideTheirRanges) {
  RunHudMachine([] {
  FakeCar car(7);
  garage_TileContext c;
  c.car = car.Setup();
  c.raceLaps = 60;
  c.fuelPerLap = 2.5f;

  // Brake balance from the sum taken when the car was bound.
  car.brakesFront = 2400.0f;
  car.brakesRear = 1600.0f;
  c.brakeSum = 4000.0f;
  EXPECT_EQ(Text(c, 7, 0), "60:40");
  Step(c, 7, 0, 1);
  EXPECT_FLOAT_EQ(car.brakesFront, 2360.0f);
  EXPECT_FLOAT_EQ(car.brakesRear, 1640.0f);

  // Fuel in laps.
  car.fuel = 10.0f;
  EXPECT_EQ(Text(c, 22, 0).substr(0, 4), "4.0 ");
  Step(c, 22, 0, 1);
  EXPECT_FLOAT_EQ(car.fuel, 12.5f);

  // Anti-roll at the top of its range, and one outside it until stepped.
  car.antirollFront = 150000.0f;
  EXPECT_EQ(Text(c, 15, 0), "100%");
  car.antirollFront = 170000.0f;
  EXPECT_EQ(Text(c, 15, 0), "116%");
  Step(c, 15, 0, 1);
  EXPECT_EQ(car.antirollFront, 150000.0f);
  // Camber keeps its left-hand partner negated.
  Step(c, 18, 0, 1);
  EXPECT_EQ(car.camber[0], -car.camber[1]);

  // Gears: raising gear 3 above gear 2 lifts gear 2; lowering gear 2 below gear 3 lowers
  // gear 3; the values never rise from one gear to the next, whatever is pressed.
  for (int g = 0; g < 7; ++g) car.gear[g] = 17.0f - 1.5f * static_cast<float>(g);
  for (int i = 0; i < 40; ++i) Step(c, 6, 2, -1);
  EXPECT_EQ(car.gear[1], car.gear[2]);
  for (int i = 0; i < 80; ++i) Step(c, 6, 1, 1);
  EXPECT_EQ(car.gear[2], car.gear[1]);
  const int presses[][2] = {{0, 1}, {7, -1}, {3, 1}, {5, -1}, {4, -1}, {0, -1}, {7, 1}, {2, 1}};
  for (int round = 0; round < 30; ++round) {
    for (const auto& p : presses) Step(c, 6, p[0], p[1]);
  }
  for (int g = 0; g < 6; ++g) EXPECT_GE(car.gear[g], car.gear[g + 1]) << "gear " << g + 1;
  for (float v : car.gear) EXPECT_TRUE(v >= 6.3f && v <= 20.5f);

  // Two stops on a 60-lap race spread to 20 and 40; the laps stay increasing inside
  // [k, 60 - n + k] whatever is pressed.
  car.pit[0] = 1;
  Step(c, 20, 0, 1);
  EXPECT_EQ(car.pit[1], 20);
  EXPECT_EQ(car.pit[2], 40);
  Step(c, 20, 0, 1);
  Step(c, 20, 0, 1);
  ASSERT_EQ(car.pit[0], 4);
  const int lapPresses[][2] = {{0, 1}, {0, 1}, {3, -1}, {1, 1}, {2, -1}, {3, 1}};
  for (int round = 0; round < 200; ++round) {
    for (const auto& p : lapPresses) Step(c, 21, p[0], p[1]);
    for (int k = 1; k <= 4; ++k) {
      ASSERT_GE(car.pit[k], k);
      ASSERT_LE(car.pit[k], 60 - 4 + k);
      if (k > 1) {
        ASSERT_GT(car.pit[k], car.pit[k - 1]);
      }
    }
  }
  // No stops: the list shows "--".
  car.pit[0] = 0;
  char list[64];
  float fraction = 0.0f;
  g_GarageRows[29].formatter(c, list, sizeof(list), 0, &fraction);
  EXPECT_EQ(std::string(list), "--");
  });
}

TEST(GarageTiles, ZeroSumsLapsAndFuelRatesStayFinite) {
  RunHudMachine([] {
  FakeCar car(6);
  garage_TileContext c;
  c.car = car.Setup();
  c.raceLaps = 1;
  c.fuelPerLap = 0.0f;
  car.brakesFront = car.brakesRear = 0.0f;
  car.fuel = 10.0f;
  car.pit[0] = 1;
  car.pit[1] = 1;
  char text[64];
  float fraction = -1.0f;
  for (int tile : {7, 21, 22}) {
    const garage_TileValue& v = g_GarageTiles[tile].values[0];
    v.formatter(c, text, sizeof(text), v.index, &fraction);
    EXPECT_TRUE(std::isfinite(fraction)) << tile;
    v.stepper(c, v.index, 1);
  }
  EXPECT_EQ(car.brakesFront, 0.0f);
  EXPECT_TRUE(std::isfinite(car.fuel));
  });
}
