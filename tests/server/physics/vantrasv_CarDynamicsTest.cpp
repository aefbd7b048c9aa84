// The car on its own, on flat test ground: the state record and the control record, a
// scripted drive (speed and gear, surfaces, brakes, the wall), the engine's stall, starter
// and empty tank, hits that break pieces, the byte log's bound, and the shaping of a
// player's controls.
#include "server/physics/vantrasv_CarDynamics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/system/Options.h"
#include "core/system/Region.h"
#include "server/ai/ai_Tracking.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageReader.h"
#include "server/physics/sv_Piece.h"
#include "server/race/race_LapTracker.h"
#include "tests/server/physics/CarFixture.h"

namespace {

using cartest::Step;

// Message 15's payload as the controls send it.
struct Controls {
  int mode = 0;
  float steering = 0.0f;
  float throttle = 0.0f;
  float brake = 0.0f;
  int bits = 0;
  float clutch = 0.0f;
};

// Hands the car a message 15 record.
void Send(vantrasv_CarDynamics& car, const Controls& c) {
  net_Message message;
  message.Begin();
  message.WriteType(15);
  message.WriteInt(c.mode);
  message.WriteFloat(c.steering);
  message.WriteFloat(c.throttle);
  message.WriteFloat(c.brake);
  message.WriteInt(c.bits);
  message.WriteFloat(c.clutch);
  message.End();
  auto* data = new std::uint8_t[static_cast<std::size_t>(message.Used())];
  std::memcpy(data, message.Area(), static_cast<std::size_t>(message.Used()));
  net_MessageReader reader;
  reader.Take(data, message.Used());
  reader.NextRecord();
  reader.ReadType();
  car.TakeMessage(reader);
}

// The words of the car's state record.
std::vector<std::int32_t> StateWords(vantrasv_CarDynamics& car, int& committed) {
  net_Message message;
  car.WriteState(message);
  committed = message.Used() > 0 ? 1 : 0;
  std::vector<std::int32_t> words;
  if (message.Used() == 0) return words;
  std::int32_t length = 0;
  std::memcpy(&length, message.Area(), 4);
  words.resize(static_cast<std::size_t>(length) / 4);
  std::memcpy(words.data(), message.Area() + 4, static_cast<std::size_t>(length));
  return words;
}

float AsFloat(std::int32_t word) {
  float f;
  std::memcpy(&f, &word, 4);
  return f;
}

Matrix33R Facing() {
  Matrix33R r{};
  r.m[0][0] = r.m[1][1] = r.m[2][2] = 1.0f;
  return r;
}

// Ground 200 m wide and `rows` x 10 m long (x from -100, z from 0), tarmac, with the band
// z >= 30 of surface kind `band`; car 0 of the set-up placed at (0, 20) facing +z, driven
// by player 0 with the options' aids.
vantrasv_CarDynamics& PlacedCar(int band = 1, int rows = 100) {
  EXPECT_TRUE(cartest::LoadGround(
      cartest::Ground(20, rows, 10.0f, -100.0f, [band](int, int row) { return row < 3 ? 1 : band; })));
  vantrasv_CarDynamics& car = *sim_Setup::Get().Car(0);
  car.Reset();
  car.SetPositionAndOrientation({0.0f, 0.0f, 20.0f, 1.0f}, Facing(), col_TrackSurface::Get()->Locate(-1, 0.0f, 20.0f));
  car.SetPlayerIndex(0);
  car.SetController(0);
  return car;
}

// n steps with the same controls.
void Hold(vantrasv_CarDynamics& car, const Controls& c, int steps) {
  for (int i = 0; i < steps; ++i) {
    Send(car, c);
    Step(car);
  }
}

TEST(vantrasv_CarDynamics, AResetCarAndItsStateRecord) {
  const host::RunResult run = cartest::RunWithCars([] {
    vantrasv_CarDynamics& car = PlacedCar();
    car.Reset();
    EXPECT_FLOAT_EQ(car.Rpm(), 4774.648f);
    EXPECT_EQ(car.Gear(), 0);
    EXPECT_EQ(car.Clutch(), 1.0f);
    ASSERT_EQ(car.LogCount(), 1);
    EXPECT_EQ(car.Log()[0], 0);

    int committed = 0;
    std::vector<std::int32_t> words = StateWords(car, committed);
    ASSERT_EQ(words.size(), 80u + 1u);
    EXPECT_EQ(words[0] & 0xFF, 12);
    EXPECT_EQ(words[66], 0);                          // gear
    EXPECT_FLOAT_EQ(AsFloat(words[58]), 4774.648f);  // rpm
    EXPECT_FLOAT_EQ(AsFloat(words[63]), 1.0f);       // clutch
    EXPECT_EQ(words[76], 0xFF);                      // attached
    EXPECT_EQ(words[79], 1);                         // one log byte
    EXPECT_EQ(words[80], 0);
    // Sent: the log is empty for the next record.
    EXPECT_EQ(car.LogCount(), 0);
    EXPECT_EQ(StateWords(car, committed).size(), 80u);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

TEST(vantrasv_CarDynamics, TheControlRecord) {
  const host::RunResult run = cartest::RunWithCars([] {
    vantrasv_CarDynamics& car = PlacedCar();
    car.SetAids(0, 0, 0);
    Send(car, {1, -0.5f, 0.25f, 0.75f, 0x40, 0.6f});
    EXPECT_EQ(car.ControlMode(), 1);
    // With manual gears the sixth field, a float, is the clutch pedal.
    EXPECT_FLOAT_EQ(car.ClutchPedal(), 0.6f);
    // Mode 3 changes nothing beyond the mode.
    Send(car, {3, 1.0f, 1.0f, 0.0f, 0, 0.1f});
    EXPECT_EQ(car.ControlMode(), 3);
    EXPECT_FLOAT_EQ(car.ClutchPedal(), 0.6f);
    Step(car);
    EXPECT_EQ(car.ThrottleInput(), 0.0f);
    // With automatic gears the pedal is the car's own.
    car.SetAids(0, 0, 1);
    Send(car, {0, 0.0f, 0.0f, 0.0f, 0, 0.2f});
    EXPECT_FLOAT_EQ(car.ClutchPedal(), 0.6f);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// Full throttle from a standstill with automatic gears: the speed and gear at set steps,
// the same bits on a second run, and on each surface of the band ahead: grass holds the
// car back and gravel more.
TEST(vantrasv_CarDynamics, AScriptedDriveOnEachSurface) {
  struct Case {
    int kind;
    float speed1s, speed4s;
    int gear1s, gear4s;
  };
  std::vector<Case> cases = {{1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {17, 0, 0, 0, 0}, {25, 0, 0, 0, 0}};
  for (Case& c : cases) {
    const host::RunResult run = cartest::RunWithCars([&c] {
      g_Options.aids[5] = 1;
      vantrasv_CarDynamics& car = PlacedCar(c.kind);
      Hold(car, {}, 30);
      Controls full;
      full.throttle = 1.0f;
      Hold(car, full, 60);
      c.speed1s = car.Block().speed;
      c.gear1s = car.Gear();
      Hold(car, full, 180);
      c.speed4s = car.Block().speed;
      c.gear4s = car.Gear();
    });
    EXPECT_EQ(run.status, 0) << run.text;
  }
  const Case& tarmac = cases[0];
  EXPECT_EQ(tarmac.gear1s, 1);
  EXPECT_GT(tarmac.speed1s, 10.0f);
  EXPECT_LT(tarmac.speed1s, 15.0f);
  EXPECT_EQ(tarmac.gear4s, 3);
  EXPECT_GT(tarmac.speed4s, 33.0f);
  EXPECT_LT(tarmac.speed4s, 40.0f);
  EXPECT_EQ(std::memcmp(&cases[0], &cases[1], sizeof(Case)), 0);
  EXPECT_LT(cases[2].speed4s, 0.8f * tarmac.speed4s);
  EXPECT_LT(cases[3].speed4s, cases[2].speed4s);
}

// Braking from speed stops the car without ever turning a wheel backwards, and from a
// standstill steering turns it.
TEST(vantrasv_CarDynamics, BrakesAndSteering) {
  const host::RunResult run = cartest::RunWithCars([] {
    g_Options.aids[5] = 1;
    vantrasv_CarDynamics& car = PlacedCar();
    Controls full;
    full.throttle = 1.0f;
    Hold(car, full, 240);
    const float z = car.Block().position.z;
    Controls brake;
    brake.brake = 1.0f;
    for (int step = 0; step < 300 && car.Block().speed > 0.5f; ++step) {
      Hold(car, brake, 1);
      const Vec4& spin = car.Block().wheelSpin;
      ASSERT_GE(std::fmin(std::fmin(spin.x, spin.y), std::fmin(spin.z, spin.w)), -0.5f);
    }
    EXPECT_LT(car.Block().speed, 0.5f);
    EXPECT_LT(car.Block().position.z - z, 150.0f);

    // Standing, then steering right: the car heads towards +x.
    Controls right = full;
    right.steering = 0.6f;
    Hold(car, brake, 60);
    Hold(car, right, 120);
    EXPECT_GT(car.Block().rotation.m[2][0], 0.3f);

  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// The edge of the surface is a wall: a car driven into it at speed is stopped there and
// held, however long it pushes.
TEST(vantrasv_CarDynamics, TheWallHoldsTheCar) {
  const host::RunResult run = cartest::RunWithCars([] {
    g_Options.aids[5] = 1;
    vantrasv_CarDynamics& car = PlacedCar(1, 12);
    Controls full;
    full.throttle = 1.0f;
    float fastest = 0.0f;
    float farthest = 0.0f;
    for (int step = 0; step < 600; ++step) {
      Hold(car, full, 1);
      fastest = std::fmax(fastest, car.Block().speed);
      farthest = std::fmax(farthest, car.Block().position.z);
    }
    EXPECT_GT(fastest, 35.0f);
    // However it lands, it stays on this side of the wall and no longer moves towards it.
    EXPECT_LT(farthest, 120.5f);
    EXPECT_LT(std::fabs(car.Block().velocity.z), 1.0f);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// A car idling in neutral creeps nowhere: its wheels hold to their anchors.
TEST(vantrasv_CarDynamics, AStoppedCarIsHeld) {
  const host::RunResult run = cartest::RunWithCars([] {
    vantrasv_CarDynamics& car = PlacedCar();
    Hold(car, {}, 60);
    const Vec4 start = car.Block().position;
    Hold(car, {}, 600);
    const Vec4& now = car.Block().position;
    EXPECT_LT(std::fabs(now.x - start.x) + std::fabs(now.z - start.z), 0.02f);
    EXPECT_EQ(car.Gear(), 0);
    EXPECT_TRUE(car.Running());
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

bool Logged(const vantrasv_CarDynamics& car, int event) {
  for (int i = 0; i < car.LogCount(); ++i) {
    if (car.Log()[i] == event) return true;
  }
  return false;
}

// With manual gears, first gear and the clutch let in at a standstill stalls the engine;
// it stays stopped until the starter turns it for 0.3 s in neutral. An empty tank stops
// it at once, and the state record then shows the clutch out and the gauge at 0.
TEST(vantrasv_CarDynamics, StallStarterAndAnEmptyTank) {
  const host::RunResult run = cartest::RunWithCars([] {
    g_Options.aids[5] = 0;
    vantrasv_CarDynamics& car = PlacedCar();
    car.SetAids(0, 0, 0);
    Hold(car, {0, 0.0f, 0.0f, 0.0f, 0, 1.0f}, 30);
    Hold(car, {0, 0.0f, 0.0f, 0.0f, 0x10, 1.0f}, 1);  // gear up, clutch pedal down
    Hold(car, {0, 0.0f, 0.0f, 0.0f, 0, 1.0f}, 30);
    ASSERT_EQ(car.Gear(), 1);
    for (int step = 0; step < 120 && car.Running(); ++step) Hold(car, {0, 0.0f, 0.0f, 0.0f, 0, 0.0f}, 1);
    EXPECT_FALSE(car.Running());
    EXPECT_TRUE(Logged(car, vantrasv_CarDynamics::kLogStall));
    Hold(car, {0, 0.0f, 0.0f, 0.0f, 0, 0.0f}, 60);
    EXPECT_FALSE(car.Running());

    Hold(car, {0, 0.0f, 0.0f, 0.0f, 0x20, 1.0f}, 1);  // back to neutral
    Hold(car, {0, 0.0f, 0.0f, 0.0f, 0, 0.0f}, 1);
    ASSERT_EQ(car.Gear(), 0);
    int net = 0;
    StateWords(car, net);  // empties the log
    Hold(car, {0, 0.0f, 0.0f, 0.0f, 0x40, 0.0f}, 17);  // 0.28 s of cranking
    EXPECT_FALSE(car.Running());
    EXPECT_TRUE(Logged(car, vantrasv_CarDynamics::kLogStarter));
    Hold(car, {0, 0.0f, 0.0f, 0.0f, 0x40, 0.0f}, 2);
    EXPECT_TRUE(car.Running());
    EXPECT_TRUE(Logged(car, vantrasv_CarDynamics::kLogStarted));

    // The tank runs dry at full throttle.
    car.SetAids(0, 0, 1);
    car.SetFuel(0.0005f);
    Controls full;
    full.throttle = 1.0f;
    for (int step = 0; step < 600 && car.Running(); ++step) Hold(car, full, 1);
    EXPECT_FALSE(car.Running());
    EXPECT_EQ(car.Fuel(), 0.0f);
    EXPECT_TRUE(Logged(car, vantrasv_CarDynamics::kLogOutOfFuel));
    Hold(car, full, 1);
    const std::vector<std::int32_t> words = StateWords(car, net);
    ASSERT_GE(words.size(), 80u);
    EXPECT_EQ(AsFloat(words[63]), 1.0f);  // clutch
    EXPECT_EQ(AsFloat(words[62]), 0.0f);  // gauge
    EXPECT_EQ(AsFloat(words[59]), 0.0f);  // fuel
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// Hits by corner and closing speed, each on a fresh car with breakable pieces: what
// comes off, and what the log says.
TEST(vantrasv_CarDynamics, HitsBreakPiecesByCornerAndSpeed) {
  struct Case {
    int corner;
    float speed;
    bool wingGone;  // the front wing already off
    int attachedAfter;
  };
  const int all = 0xFF;
  const Case cases[] = {
      {1, -30.0f, false, all & ~(1 << 4)},          // the front wing, not the wheel
      {2, -20.0f, false, all},                      // too soft for the wing
      {1, -40.0f, true, all & ~(1 << 4) & ~(1 << 0)},  // wing gone: the front-left wheel
      {2, -30.0f, true, all & ~(1 << 4)},           // wing gone, too soft for the wheel
      {2, -40.0f, true, all & ~(1 << 4) & ~(1 << 1)},
      {0, -95.0f, false, all & ~(1 << 3)},          // rear corners: the rear wheels
      {3, -80.0f, false, all},
      {3, -95.0f, false, all & ~(1 << 2)},
      {4, -40.0f, false, all & ~(1 << 5)},          // the rear wing
      {7, -30.0f, false, all},
      {5, -200.0f, false, all},                     // corners 5 and 6 break nothing
  };
  const host::RunResult run = cartest::RunWithCars([&cases] {
    g_Options.damage = 1;
    for (const Case& c : cases) {
      vantrasv_CarDynamics& car = PlacedCar();
      car.RemoveAllPieces();
      if (c.wingGone) car.BreakPiece(vantrasv_CarDynamics::kPieceFrontWing);
      int net = 0;
      StateWords(car, net);
      vantrasv_CarDynamics& other = *sim_Setup::Get().Car(1);
      other.SetObjectIndex(9);
      car.OnCollision(c.corner, &other, c.speed);
      EXPECT_EQ(car.AttachedMask(), c.attachedAfter) << "corner " << c.corner << " at " << c.speed;
      // Event 5 (another car), the impact speed, the corner and the other's id.
      ASSERT_EQ(car.LogCount(), 4);
      EXPECT_EQ(car.Log()[0], vantrasv_CarDynamics::kLogHitCar);
      EXPECT_EQ(car.Log()[1], static_cast<std::uint8_t>(-c.speed));
      EXPECT_EQ(car.Log()[2], c.corner);
      EXPECT_EQ(car.Log()[3], 9);
      // A hard hit spins the driver's grip away for a while.
      EXPECT_EQ(car.Tracking()->spinTimer, 1.25f);
    }
    // A bad piece index changes nothing.
    vantrasv_CarDynamics& car = PlacedCar();
    car.RemoveAllPieces();
    car.BreakPiece(7);
    EXPECT_EQ(car.AttachedMask(), 0xFF);
    car.RemoveAllPieces();
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// A pile-up's worth of hits in one frame: the log keeps what one state record carries,
// whole events only, and the record stays within 1024 bytes.
TEST(vantrasv_CarDynamics, TheLogKeepsWithinOneRecord) {
  const host::RunResult run = cartest::RunWithCars([] {
    vantrasv_CarDynamics& car = PlacedCar();
    vantrasv_CarDynamics& other = *sim_Setup::Get().Car(1);
    for (int i = 0; i < 500; ++i) car.OnCollision(5, &other, -1.0f);
    EXPECT_LE(car.LogCount(), vantrasv_CarDynamics::kMaxLog);
    EXPECT_EQ(car.LogCount() % 4, 1);  // the reset's 0 byte, then whole four-byte events
    int net = 0;
    const std::vector<std::int32_t> words = StateWords(car, net);
    EXPECT_EQ(net, 1);
    EXPECT_LE((words.size() + 1) * 4, 1024u);
    EXPECT_EQ(car.LogCount(), 0);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// A player's analogue controls shaped by region and control mode, one step each.
TEST(vantrasv_CarDynamics, AnalogueControlsByRegionAndMode) {
  struct Case {
    int region, mode;
    float steering, throttle, brake;
    float u;  // in units of the steering angle
    float theta, beta;
  };
  const float a = (0.65f - 0.3f) / 0.7f;
  const float v = (0.4f - 0.1f) / 0.9f;
  const Case cases[] = {
      {0, 0, 0.65f, 0.5f, 0.0f, (0.65f - 0.1f) / 0.9f, 0.25f, 0.0f},
      {2, 0, 0.65f, 0.05f, 0.4f, a * a, 0.0f, 0.4f},
      {2, 1, -0.4f, 0.5f, 0.4f, -v * v, 0.125f, 0.16f},
      // Inside the wider dead zone; the brake released at a standstill keeps its value.
      {1, 0, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.16f},
      {1, 1, 0.25f, 1.0f, 1.0f, (0.25f - 0.1f) / 0.9f, 1.0f, 1.0f},
  };
  const host::RunResult run = cartest::RunWithCars([&cases] {
    vantrasv_CarDynamics& car = PlacedCar();
    const float angle = car.Entry()->trackInUse->steeringAngle;
    for (const Case& c : cases) {
      g_Region = c.region;
      Send(car, {c.mode, c.steering, c.throttle, c.brake, 0, 0.0f});
      car.TickStep();
      EXPECT_NEAR(car.SteeringInput(), c.u * angle, 1e-5f) << "region " << c.region << " mode " << c.mode;
      EXPECT_NEAR(car.ThrottleInput(), c.theta, 1e-6f);
      EXPECT_NEAR(car.BrakeInput(), c.beta, 1e-6f);
    }
    // A record in mode 3 leaves the inputs as they were.
    Send(car, {3, -1.0f, 0.0f, 0.0f, 0, 0.0f});
    car.TickStep();
    EXPECT_EQ(car.ControlMode(), 3);
    EXPECT_NEAR(car.ThrottleInput(), 1.0f, 1e-6f);
    g_Region = 0;
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// Digital controls: the steering's speed-dependent lock and its faster return; holding
// the brake at a standstill selects reverse, and then drives the car backwards.
TEST(vantrasv_CarDynamics, DigitalSteeringAndBrakeToReverse) {
  constexpr int kLeft = 1 << 0, kBrake = 1 << 3, kDigitalLeft = 1 << 10, kDigitalBrake = 1 << 13;
  const host::RunResult run = cartest::RunWithCars([] {
    g_Options.aids[5] = 1;
    vantrasv_CarDynamics& car = PlacedCar();
    const float angle = car.Entry()->trackInUse->steeringAngle;
    const float rate = car.Entry()->aids->steeringMinRate / 180.0f;
    Send(car, {0, -1.0f, 0.0f, 0.0f, kDigitalLeft | kLeft, 0.0f});
    car.TickStep();
    EXPECT_NEAR(car.SteeringInput(), -rate, 1e-6f);
    for (int i = 0; i < 2000; ++i) car.TickStep();
    EXPECT_NEAR(car.SteeringInput(), -angle, 1e-5f);  // at a standstill, the full lock
    Send(car, {0, -1.0f, 0.0f, 0.0f, kDigitalLeft, 0.0f});
    car.TickStep();
    EXPECT_NEAR(car.SteeringInput(), -angle + 2.0f * rate, 1e-5f);

    // Brake held, no throttle, in neutral: after 40 steps a change down to reverse.
    const Controls hold{0, 0.0f, 0.0f, 0.0f, kDigitalBrake | kBrake, 0.0f};
    Hold(car, hold, 40);
    EXPECT_EQ(car.Gear(), 0);
    Hold(car, hold, 30);
    EXPECT_EQ(car.Gear(), -1);
    const float z = car.Block().position.z;
    Hold(car, hold, 120);
    EXPECT_EQ(car.ThrottleInput(), 1.0f);
    EXPECT_EQ(car.BrakeInput(), 0.0f);
    EXPECT_LT(car.Block().position.z, z - 1.0f);
    EXPECT_LT(car.Block().velocity.z, -1.0f);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// The grip a standing car's tyres carry into the next sub-step, by wear and temperature:
// the unworn grip at wear 0, full grip from the start's wear 1 until the loss level, then
// the loss rate per unit of wear, never below 0; the 0-degree grip at 0 degrees, full at
// the operating temperature, more above; every tyre at 80 degrees with the tyre
// temperatures switched off.
TEST(vantrasv_CarDynamics, GripByWearAndTemperature) {
  const host::RunResult run = cartest::RunWithCars([] {
    const sim_TyrePart& tyre = *sim_Setup::Get().Entry(0)->tyre;
    const float hot = tyre.tempOperating;
    struct Case {
      float wear, temperature;
      int temperatures;  // the set-up's tyre-temperature option
      float grip;
    };
    const Case cases[] = {
        {0.0f, hot, 1, tyre.wearUnwornGrip},
        {1.0f, hot, 1, 1.0f},
        {tyre.wearGripLossLevel + 5.0f, hot, 1, 1.0f + 5.0f * tyre.wearGripLossRate},
        {1000.0f, hot, 1, 0.0f},
        {1.0f, 0.0f, 1, tyre.temp0degCGrip},
        {1.0f, 1.5f * hot, 1, 1.0f + 0.5f * (1.0f - tyre.temp0degCGrip)},
        {1.0f, 0.0f, 0, tyre.temp0degCGrip + (1.0f - tyre.temp0degCGrip) * 80.0f / hot},
    };
    for (const Case& c : cases) {
      vantrasv_CarDynamics& car = PlacedCar();
      sim_AidsPart& aids = *car.Entry()->aids;
      for (int i = 0; i < 4; ++i) {
        aids.tyreWear[i] = c.wear;
        aids.tyreTemperature[i] = c.temperature;
      }
      car.Entry()->options[sim_Setup::kOptionTyreTemperature - 1] = c.temperatures;
      car.Reset();
      car.SetPositionAndOrientation({0.0f, 0.0f, 20.0f, 1.0f}, Facing(), col_TrackSurface::Get()->Locate(-1, 0.0f, 20.0f));
      Step(car);
      for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(cartest::Lane(car.Block().grip, i), c.grip, 2e-3f) << "wear " << c.wear << " at " << c.temperature;
      }
      if (c.temperatures == 0) {
        EXPECT_EQ(car.TyreTemperature(2), 80.0f);
      }
    }
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// The set-up's pool: every entry's car points back at it, with its own state block, its
// lap tracker and driver record bound to it, and its seven pieces at their fixed ids.
TEST(vantrasv_CarDynamics, ThePoolBindsEveryEntry) {
  const host::RunResult run = cartest::RunWithCars([] {
    sim_Setup& setup = sim_Setup::Get();
    ASSERT_GT(setup.EntryCount(), 0);
    ASSERT_LE(setup.EntryCount(), sim_Setup::kCars);
    for (int i = 0; i < setup.EntryCount(); ++i) {
      vantrasv_CarDynamics* car = setup.Car(i);
      ASSERT_EQ(setup.Entry(i)->car, car);
      EXPECT_EQ(car->Entry(), setup.Entry(i));
      EXPECT_EQ(car->BlockIndex(), i);
      EXPECT_EQ(car->Tracker(), setup.Tracker(i));
      EXPECT_EQ(setup.Tracker(i)->car, car);
      EXPECT_EQ(car->Tracking(), setup.Tracking(i));
      EXPECT_EQ(setup.Tracking(i)->car, car);
      for (int k = 0; k < vantrasv_CarDynamics::kPieceCount; ++k) {
        EXPECT_EQ(car->PieceAt(k), setup.Piece(7 * i + k));
        EXPECT_EQ(car->PieceAt(k)->ObjectIndex(), sim_Setup::kFirstPieceId + 7 * i + k);
      }
    }
    EXPECT_EQ(setup.Piece(sim_Setup::kPieces - 1)->ObjectIndex(), 511);
    EXPECT_EQ(setup.Car(sim_Setup::kCars), nullptr);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// The pit-lane strips: a car driving over the entry strip is admitted to the pit lane and
// leaves it over the exit strip; a car standing on the entry strip is refused (the strip
// counts as tarmac under it), and so is a car with a wheel missing.
TEST(vantrasv_CarDynamics, ThePitLaneStrips) {
  const host::RunResult run = cartest::RunWithCars([] {
    g_Options.aids[5] = 1;
    g_Options.damage = 1;
    // Entry strip at 30 <= z < 40, exit strip at 60 <= z < 70.
    auto kinds = [](int, int row) { return row == 3 ? 33 : row == 6 ? 34 : 1; };
    ASSERT_TRUE(cartest::LoadGround(cartest::Ground(20, 30, 10.0f, -100.0f, kinds)));
    const int triangle = col_TrackSurface::Get()->Locate(-1, 0.0f, 20.0f);
    vantrasv_CarDynamics& car = *sim_Setup::Get().Car(0);
    ai_Tracking& record = *car.Tracking();
    auto start = [&](float z) {
      record.Reset();
      car.Reset();
      car.RemoveAllPieces();
      car.SetPositionAndOrientation({0.0f, 0.0f, z, 1.0f}, Facing(), col_TrackSurface::Get()->Locate(triangle, 0.0f, z));
      car.SetPlayerIndex(0);
      car.SetController(0);
    };
    Controls full;
    full.throttle = 1.0f;

    start(20.0f);
    for (int step = 0; step < 600 && car.Block().position.z < 50.0f; ++step) Hold(car, full, 1);
    EXPECT_EQ(record.state, ai_Tracking::kPitLane);
    EXPECT_EQ(record.inPitLane, 1);
    EXPECT_EQ(record.phase, 4);
    EXPECT_EQ(record.laneEntered, 1);
    EXPECT_EQ(car.PitEntryRefusal(), 0);
    for (int step = 0; step < 600 && car.Block().position.z < 80.0f; ++step) Hold(car, full, 1);
    EXPECT_EQ(record.inPitLane, 0);
    EXPECT_EQ(record.onPitLane, 0);
    EXPECT_EQ(record.phase, 0);
    EXPECT_EQ(record.laneEntered, 0);
    EXPECT_EQ(car.PitExitState(), 0);

    start(35.0f);
    Hold(car, {}, 10);
    EXPECT_EQ(car.PitEntryRefusal(), 1);
    EXPECT_EQ(record.inPitLane, 0);
    EXPECT_EQ(record.onPitLane, 1);
    EXPECT_EQ(car.SurfaceCode(0), 1);

    // A wheel comes off just before the strip; the car slides on over it.
    start(5.0f);
    for (int step = 0; step < 600 && car.Block().position.z < 26.0f; ++step) Hold(car, full, 1);
    car.DetachWheel(3);
    for (int step = 0; step < 120; ++step) Hold(car, {}, 1);
    EXPECT_GT(car.Block().position.z, 30.0f);
    EXPECT_EQ(car.PitEntryRefusal(), 2);
    EXPECT_EQ(record.inPitLane, 0);
    car.RemoveAllPieces();
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// The autopilot takes a player's car over with every aid on and the high-grip tyres, and
// gives it back with the player's own aids and tyre part; asking twice changes nothing.
TEST(vantrasv_CarDynamics, TheAutopilotTakesOverAndGivesBack) {
  const host::RunResult run = cartest::RunWithCars([] {
    g_Options.aids[0] = 0;  // the first player's ABS, anti-wheelspin, automatic gears
    g_Options.aids[2] = 1;
    g_Options.aids[5] = 0;
    vantrasv_CarDynamics& car = PlacedCar();
    sim_Setup& setup = sim_Setup::Get();
    sim_TyrePart* own = car.Entry()->tyre;
    car.SetHelps(1, 0, 1);
    car.SetAutopilot(1);
    EXPECT_EQ(car.Controller(), -1);
    EXPECT_EQ(car.Abs(), 1);
    EXPECT_EQ(car.AntiWheelspin(), 1);
    EXPECT_EQ(car.Automatic(), 1);
    EXPECT_EQ(car.GearRequest(), 3);  // from neutral
    EXPECT_EQ(sim_Setup::PlayerTyrePart(), own);
    EXPECT_EQ(car.Entry()->tyre, &setup.HighGripTyre(sim_Setup::kSoft));
    car.SetAutopilot(1);
    EXPECT_EQ(car.Entry()->tyre, &setup.HighGripTyre(sim_Setup::kSoft));

    car.SetAutopilot(0);
    EXPECT_EQ(car.Controller(), 0);
    EXPECT_EQ(car.Abs(), 0);
    EXPECT_EQ(car.AntiWheelspin(), 1);
    EXPECT_EQ(car.Automatic(), 0);
    EXPECT_EQ(car.Entry()->tyre, own);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

}  // namespace
