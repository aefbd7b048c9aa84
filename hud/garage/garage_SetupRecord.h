// One car set-up as the player changes it in the garage: a fixed 120-byte record, the
// unit the garage copies out of a car and back into it, keeps between sessions, restores
// when a change is cancelled and stores on the memory card (twenty per slot file). The
// server applies the same record when a client sends it as msg_ObjectCommand
// sub-command 4, so the record is also a wire payload: little-endian words in the order
// of the fields below.
//
// The car's values live in the simulator set-up above this library; the set-up entry's
// owner hands the garage a garage_CarSetup, pointers to the values the record maps onto.
// Four-corner arrays run front left, front right, rear right, rear left; the garage works
// on the right-hand value of each pair and keeps the left-hand partner in step.
#pragma once

#include <cstdint>

struct garage_SetupRecord {
  static constexpr int kBytes = 120;
  static constexpr int kGears = 7;
  static constexpr int kMaxStops = 4;

  float frontWing;      // aero_front_angle
  float rearWing;       // aero_rear_angle
  std::int32_t dryCompound;  // 0 hard, 1 soft
  std::int32_t wetTyres;     // 0 dry tyres, 1 wets
  float fuel;           // the car's fuel load
  float gear[kGears];   // only the car's forward_gears entries are read and written
  float brakeShare;     // brakes_front / (brakes_front + brakes_rear)
  float rideHeight;
  float frontBump, rearBump;
  float frontRebound, rearRebound;
  float frontSpring, rearSpring;
  float frontAntiroll, rearAntiroll;
  float steering;
  float frontCamber, rearCamber;  // right-hand cambers; the left-hand ones are negated
  std::int32_t stops;             // planned pit stops, 0..4
  std::int32_t stopLap[kMaxStops];

  // The record's bytes as they travel and lie on the card.
  void ToBytes(std::uint8_t* out) const;
  static garage_SetupRecord FromBytes(const std::uint8_t* in);
};
static_assert(sizeof(garage_SetupRecord) == garage_SetupRecord::kBytes, "the set-up record is 120 bytes");

// A record that came from outside (a memory card, a client's message) is used only when
// this holds: a stop count of 0..4, compounds of 0 or 1, a brake share in 0..1 and every
// float finite. Returns 1 when the record may be written into a car.
int garage_CheckSetupRecord(const garage_SetupRecord& record);

// The car values a record maps onto (null pointers are skipped).
struct garage_CarSetup {
  float* aeroFrontAngle = nullptr;
  float* aeroRearAngle = nullptr;
  int* tyreCompound = nullptr;
  int* tyreChoice = nullptr;
  float* fuel = nullptr;
  const int* forwardGears = nullptr;  // 6 or 7
  float* gear = nullptr;              // 7 values
  float* gearRecip = nullptr;         // 7 values, kept at 1 / gear for the car model
  float* brakesFront = nullptr;
  float* brakesRear = nullptr;
  float* rideHeight = nullptr;
  float* bumpDamping = nullptr;       // 4 corners
  float* reboundDamping = nullptr;    // 4 corners
  float* springConst = nullptr;       // 4 corners
  float* antirollFront = nullptr;
  float* antirollRear = nullptr;
  float* steeringAngle = nullptr;
  float* camber = nullptr;            // 4 corners
  int* pitPlan = nullptr;             // count, then the laps of the stops
  int pitPlanCapacity = 0;            // words at pitPlan

  enum Corner { kFrontLeft = 0, kFrontRight = 1, kRearRight = 2, kRearLeft = 3 };
  bool Valid() const { return aeroFrontAngle != nullptr; }
  int GearCount() const;
  // The number of planned stops the plan holds, 0 without a plan.
  int Stops() const { return pitPlan != nullptr ? pitPlan[0] : 0; }
  // Keeps gear g's reciprocal in step after a change.
  void SettleGear(int g) const;
};

// Copies the car's values into the record.
void garage_ReadCarSetup(const garage_CarSetup& car, garage_SetupRecord& out);
// Writes the record into the car: the brake total stays, the left-hand cambers become the
// negated right-hand ones, and only the car's own gear count of gears is written.
// mend: a stop count outside 0..4 overran the pit plan; such a count is not written
// (garage_CheckSetupRecord refuses the record before it gets here).
void garage_WriteCarSetup(const garage_CarSetup& car, const garage_SetupRecord& in);

// The set-ups the garage keeps between sessions.
extern int g_GarageKeepSetup;
extern int g_GarageHasStoredSetup;
extern garage_SetupRecord g_GarageStoredSetup;
extern garage_SetupRecord g_GarageDefaultSetup;

// What the session functions need of the player's car: its set-up, whether the session is
// a test session, the weather's wet start, and the tyre refit of the client car.
class garage_SessionCar {
 public:
  virtual ~garage_SessionCar() = default;
  virtual garage_CarSetup CarSetup() = 0;
  virtual int InTestSession() = 0;
  virtual int WetAtStart() = 0;
  virtual void SetWetTyres(int wet) = 0;
};

// keep = flag; a zero flag also forgets the stored set-up.
void garage_SetKeepSetup(int flag);
void garage_SaveDefaultSetup(garage_SessionCar& car);
// Outside test sessions, when a set-up is kept and stored: writes it into the car.
void garage_ApplyStoredSetup(garage_SessionCar& car);
// Outside test sessions: captures the car's set-up as the stored one.
void garage_StoreSetup(garage_SessionCar& car);
// Wet tyres when the weather starts wet, dry ones otherwise, into the stored record and
// the car.
void garage_FitTyresForWeather(garage_SessionCar& car);

// host: a fresh machine forgets the previous one's kept set-ups. On the HUD's start-up.
void garage_ForgetMachine();
