// The program's one set of overlapping body pairs: each pair stands for the fact that
// the world boxes of two simulated bodies (cars and detached pieces) overlap. Only the
// broadphase (col_SweepAndPrune) adds and removes pairs; the simulator walks the set in
// its order every sub-step and runs the collision response for each pair.
//
// A pair is kept as (first, second) with first's body number below second's, and the
// set is ordered by the two body numbers (first, then second). Body numbers are given
// in the order the bodies are made (sv_Entity), so the walk's order, and with it the
// race, does not depend on where the bodies happen to lie in memory.
//
// An ordered tree: adding, removing and finding a pair take a logarithmic number of
// comparisons; each pair added is one node allocation, the only allocation the
// collision code makes while a race runs.
#pragma once

#include <cstdint>

class sv_Entity;
class sv_StateBuffer;

struct col_Pair {
  sv_Entity* first;
  sv_Entity* second;
};

class col_PairSet {
 public:
  // Inserts the pair of a and b (in either order); a pair already present stays as it is.
  static void Add(sv_Entity* a, sv_Entity* b);
  // Erases the pair of a and b; returns 1 when it was there, else 0.
  static int Remove(sv_Entity* a, sv_Entity* b);
  // Erases every pair that holds the body; returns how many.
  static int RemoveBody(const sv_Entity* body);
  static void Clear();
  static int Count();
  static bool Contains(const sv_Entity* a, const sv_Entity* b);

  // Walking the set in its order. First gives the first pair (false when the set is
  // empty); Next gives the pair after the one given, as the set stands now (false past
  // the last), so the walk stays sound when pairs are added or removed between steps.
  static bool First(col_Pair& pair);
  // The pairs saved, or put back in place of the present ones (the instant replay's
  // snapshots, beside the broadphase's lists).
  static void Transfer(sv_StateBuffer& buffer);
  static bool Next(col_Pair& pair);

  // Pairs added and removed since the last ResetCounts (the set's churn).
  static std::uint64_t AddCount();
  static std::uint64_t RemoveCount();
  static void ResetCounts();

  // host: forgets the previous machine's set: its nodes lay in that machine's memory and
  // are dropped, not freed. On the server's start-up list.
  static void ForgetMachine();
};
