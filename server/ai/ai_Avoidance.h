// The computer driver's view of the traffic around it: eight neighbour slots (the cars
// just ahead of and behind it in the running order, sorted by where they are) and the
// lateral decision it takes from them: stay on the line, move aside from a car beside
// it, pass a slower car on the inner or outer side, defend against a car behind, or move
// over for a faster one (ai_Avoidance.cpp). Lateral offsets are positive towards the
// inner line; distances between cars are racing-line points (positive ahead).
#pragma once

class ai_Tracking;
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

  // The lateral decision of one step: 1 when a move was made. normal 0 (the warm-up
  // lap, the pit lane) only tries to pass the car ahead.
  int Decide(ai_Tracking& record, int normal);
  // One step towards the inner (outer) side for a car on the other side; 0 when the
  // room ran out.
  int MoveInward(ai_Tracking& record, const ai_NeighbourSlot& slot);
  int MoveOutward(ai_Tracking& record, const ai_NeighbourSlot& slot);
  // Blocks a car behind by moving across its line.
  int Defend(ai_Tracking& record, const ai_NeighbourSlot& slot);
  // Moves over for a faster car behind.
  int Yield(ai_Tracking& record, const ai_NeighbourSlot& slot);
  // Passing the car of the slot (AHEAD or ALONGSIDE).
  int Overtake(ai_Tracking& record, const ai_NeighbourSlot& slot, int kind, int normal);
  // The car in slot index that stands in the way on that side, or null.
  const ai_NeighbourSlot* SideObstacle(const ai_Tracking& record, int slotIndex, const race_LapTracker* passing) const;
  // Whether the other car leaves more than margin of room on that side (0 inner).
  static bool SideRoom(const race_LapTracker* other, int side, float margin);
  // Unless a move was made this step, the lateral target towards 0 by step.
  void Relax(ai_Tracking& record, float step);

 private:
  // lateralTarget moved by step towards limit (signed); at the limit it falls back to
  // 0.85 times it and the move fails (0).
  int MoveBy(ai_Tracking& record, float step, float limit);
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
