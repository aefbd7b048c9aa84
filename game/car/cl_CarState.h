// The plain records a client car keeps: the values of its state record that it only
// stores, its lap and timing words (written by the race messages), its wheel force
// effects, its commentary state and the sound state it sends each drawn frame.
#pragma once

#include <cstdint>

// Items of msg_ObjectState the car stores (numbered as the record's items).
struct cl_CarRecord {
  float engineSpeed = 0.0f;       // 57
  float fuel = 0.0f;              // 58
  float fuelFlow = 0.0f;          // 59
  float engineTemperature = 0.0f; // 60
  float gauge = 0.0f;             // 61
  float clutch = 0.0f;            // 62
  int driveTrain = 0;             // 63
  int automaticGears = 0;         // 64
  int gear = 0;                   // 65
  int word3 = 0;                  // 66
  float speed = 0.0f;             // 67
  float throttle = 0.0f;          // 68
  float longitudinal = 0.0f;      // 69
  float lateral = 0.0f;           // 70
  float velocity[3] = {};         // 71-73
  int flags = 0;                  // 74
  int attached = 0;               // 75
  // Per wheel (values 2-10 of each wheel's ten).
  float spinAngle[4] = {};
  float spinSpeed[4] = {};
  float suspension[4] = {};
  float groundHeight[4] = {};
  int surface[4] = {};
  int light[4] = {};
  float load[4] = {};
  float grass[4] = {};
  float dirt[4] = {};
  float brakeTemperature[4] = {};
};

// The lap and timing words of a car, written by the race messages.
struct cl_CarTiming {
  int lapsCompleted = 0;
  int lineCrossingTime = 0;
  int positionAtCrossing = 0;
  int previousCrossingTime = 0;
  int lastLap[3] = {};  // the last lap time and the two before it
  int bestLap = 0;
  int bestLapNumber = 0;
  int bestLapSetAt = 0;
  int lastMinusBest = 0;
  int gapAhead = 0;
  int gapBehind = 0;
  int gapBehindPrevious = 0;
  int pitStopTime = 0;
  int aheadUpdateTime = 0;
  int behindUpdateTime = 0;
  int sectorTime[3] = {};
  int sessionBestSector[3] = {};
  int lastSector = 0;
  int sectorUpdateTime = 0;
  int newSectorTime = 0;
  int lapsApartBehind = 0;
  int lapsApartAhead = 0;
  const char* aheadDriver = nullptr;
  const char* aheadTeam = nullptr;
  const char* behindDriver = nullptr;
  const char* behindTeam = nullptr;
  void* carBehind = nullptr;
};

// The wheel force effects of the car's wheel: the count (non-zero once the effects
// exist), the five handles and the five running flags.
struct cl_ForceEffects {
  enum Effect { kSpring = 0, kRumble = 1, kVibration = 2, kKnock = 3, kSlide = 4 };
  enum Running { kRumbleRunning = 0, kKerbRunning = 1, kEngineRunning = 2, kSpringStarted = 3, kSlideRunning = 4 };
  int count = 0;
  int handle[5] = {-1, -1, -1, -1, -1};
  int running[5] = {};
};

// The car state of sound command 63 (104 bytes, little-endian), as the car fills it.
struct cl_SoundState {
  std::int32_t velocity[4];
  std::int32_t position[4];
  std::int32_t axisX[4];
  std::int32_t axisY[4];
  std::int32_t axisZ[4];
  std::int16_t soundId;
  std::int16_t gear;
  std::int16_t engineSpeed;
  std::int16_t throttle;
  std::int32_t flags;
  std::int32_t trackPoint;
  std::uint8_t surface[4];
  std::uint8_t wheelFlags[4];
};
static_assert(sizeof(cl_SoundState) == 104, "the car's sound state is 104 bytes");
