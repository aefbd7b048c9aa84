// The sweep-and-prune broadphase: which simulated bodies may touch, without testing
// every pair. Each body's world box (col_Box) enters as six endpoints, its minimum and
// maximum on each world axis, into three sorted lists, one per axis. When a body moves,
// its owner moves the six endpoints to the new bounds; each endpoint is re-sorted by
// insertion from where it was, and each time it passes an endpoint of another body the
// pair of the two bodies starts or stops overlapping in col_PairSet at once. Bodies move
// little from one sub-step to the next, so each move passes few endpoints.
//
// There is one broadphase in the program (module state); it is filled while a race
// session runs and emptied after the race.
//
// Order on each list, head to tail: values never decrease, and among equal values every
// minimum comes before every maximum, so boxes whose bounds coincide count as touching,
// as col_Box::Overlaps has it. Each list is closed by two sentinels that belong to no
// body: a head of value -FLT_MAX and a tail of value +FLT_MAX, which no finite move
// passes.
//
// Calling order of every body: update the world box, then move the minimum endpoints of
// x, y and z to the box's minima, then the maximum endpoints of x, y and z to its
// maxima. A body enters with six Insert calls followed by that sequence and leaves with
// six Remove calls.
#pragma once

class sv_Entity;
class sv_StateBuffer;

// One node of an axis list.
struct col_Endpoint {
  col_Endpoint* next = nullptr;  // towards +infinity
  col_Endpoint* prev = nullptr;  // towards -infinity
  float value = 0.0f;
  int kind = 0;                  // 0 a minimum, 1 a maximum
  sv_Entity* owner = nullptr;    // null for the sentinels and before Insert

  col_Endpoint() = default;
  // Leaves its list when it was inserted (has an owner and is linked).
  ~col_Endpoint();
  col_Endpoint(const col_Endpoint&) = delete;
  col_Endpoint& operator=(const col_Endpoint&) = delete;

  bool Linked() const { return next != nullptr; }
};

class col_SweepAndPrune {
 public:
  // Sets kind and owner, value +FLT_MAX, and links the endpoint just before the axis's
  // tail. No pair changes: the owner's first moves bring it to its place and add the
  // overlaps it passes. An endpoint that is linked already is left where it is.
  static void Insert(col_Endpoint& endpoint, int axis, int kind, sv_Entity* owner);
  // Stores the new value and re-sorts the endpoint, adding and removing pairs of the
  // pair set on the way. Moving to the present value does nothing.
  static void Move(col_Endpoint& endpoint, float value);
  // Unlinks the endpoint (an unlinked one stays unlinked) and erases every pair of its
  // owner from the pair set.
  static void Remove(col_Endpoint& endpoint);
  // Empties the three lists by linking each head to its tail; the endpoints that were
  // in them are not touched. The application calls it when it releases the race assets.
  static void Reset();

  // The axis's sentinels, for walking a list (head.next ... up to the tail).
  static const col_Endpoint& Head(int axis);
  static const col_Endpoint& Tail(int axis);
  // Endpoints passed by moves since the last ResetCounts.
  static unsigned long long CrossingCount();
  static void ResetCounts();
  // The three lists saved, or put back in place of the present ones: every endpoint
  // linked now leaves (without touching the pair set), the saved ones are linked in
  // their saved order with their values. The instant replay's snapshots; the endpoints
  // belong to bodies that live as long as the session.
  static void TransferLists(sv_StateBuffer& buffer);

  // host: forgets the previous machine's lists (the endpoints lay in that machine's
  // memory): the lists are empty again. On the server's start-up list.
  static void ForgetMachine() { Reset(); }
};
