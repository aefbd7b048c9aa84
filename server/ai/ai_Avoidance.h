// The computer driver's view of the traffic around it: eight neighbour slots (the cars
// just ahead of and behind it in the running order, sorted by where they are) and the
// lateral decision it takes from them. The decisions themselves belong to the computer
// drivers' traffic code, which is not part of the program yet; the records are kept and
// emptied by the driver record.
#pragma once

class race_LapTracker;

// The slots, in order.
enum ai_NeighbourSlotIndex {
  kSlotAheadOuter = 0,
  kSlotAhead = 1,
  kSlotAheadInner = 2,
  kSlotBehindOuter = 3,
  kSlotBehindInner = 4,
  kSlotUnused = 5,
  kSlotBehind = 6,
  kSlotAlongside = 7,
  kNeighbourSlots = 8,
};

struct ai_NeighbourSlot {
  float lateral;           // the other car's lateral offset minus this car's
  float zero1;
  float distance;          // racing-line points to the other car (negative behind)
  int zero2;
  float distanceCopy;
  float closing;           // closing value
  float requiredGap;
  float gapCheck;          // 0 inside the required gap, -999 outside
  float closingTime;       // 999 for cars behind
  float lateralCopy;
  float speedDifference;
  float gapUsed;
  int index;               // position of the car in the walk that found it
  race_LapTracker* car;    // null = empty slot

  // An empty slot: distance 1000, closing values 999 and -999, no car.
  void Empty();
};

struct ai_Avoidance {
  float deviation;    // |lateralTarget - lateralOffset| after the last move
  float lateralTarget;
  float passGap;      // -999 when nothing is to be done
  float roomInner;
  float roomOuter;
  float copied[4];    // neighbour values kept by the decision
  float sideMargin;
  int decided;        // 1 when a move was made this step
  int mustAct;
  int yieldResult;

  // No decision: every value 0, no pass planned.
  void Clear();
};

inline void ai_NeighbourSlot::Empty() {
  *this = ai_NeighbourSlot{};
  distance = 1000.0f;
  distanceCopy = 1000.0f;
  closing = 999.0f;
  closingTime = -999.0f;
  car = nullptr;
}

inline void ai_Avoidance::Clear() {
  *this = ai_Avoidance{};
  passGap = -999.0f;
}
