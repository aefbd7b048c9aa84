/*
 * Hands input state from the thread that owns the host devices to the console's models under one
 * mutex. That mutex guards the last published snapshot, whether a source has published, a bounded
 * queue of force requests, and a change counter paired with a condition variable. Publish bumps
 * the counter on the first snapshot and whenever a snapshot differs from the previous one. Reset
 * bumps it when a source had been publishing. Waiters in AwaitChange therefore wake only on real
 * changes.
 */
#include "platform/input/HostInput.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace host::input {

namespace {

// Requests kept for a source that has stopped taking them, at most; older ones go.
constexpr std::size_t kMaxForces = 256;

std::mutex s_Lock;
Snapshot s_Snapshot;
bool s_Published = false;
std::deque<Force> s_Forces;
std::uint64_t s_Changes = 0;
std::condition_variable s_Changed;

// Compares member by member, so struct padding bytes never affect the result.
bool Same(const Snapshot& a, const Snapshot& b) {
  for (int i = 0; i < kPads; ++i) {
    const PadInput &x = a.pads[i], &y = b.pads[i];
    if (x.present != y.present || x.held != y.held || std::memcmp(x.sticks, y.sticks, sizeof x.sticks) != 0 ||
        std::memcmp(x.pressure, y.pressure, sizeof x.pressure) != 0)
      return false;
  }
  for (int i = 0; i < kWheels; ++i) {
    if (a.wheels[i].id != b.wheels[i].id ||
        std::memcmp(a.wheels[i].record, b.wheels[i].record, sizeof a.wheels[i].record) != 0)
      return false;
  }
  return true;
}

}  // namespace

void Publish(const Snapshot& snapshot) {
  std::lock_guard<std::mutex> guard(s_Lock);
  if (!s_Published || !Same(snapshot, s_Snapshot)) {
    ++s_Changes;
    s_Changed.notify_all();
  }
  s_Snapshot = snapshot;
  s_Published = true;
}

std::vector<Force> TakeForces() {
  std::lock_guard<std::mutex> guard(s_Lock);
  std::vector<Force> forces(s_Forces.begin(), s_Forces.end());
  s_Forces.clear();
  return forces;
}

Snapshot Read() {
  std::lock_guard<std::mutex> guard(s_Lock);
  return s_Snapshot;
}

void Request(const Force& force) {
  std::lock_guard<std::mutex> guard(s_Lock);
  if (!s_Published) return;
  // With 256 requests already queued, the oldest is dropped before the new one is added, so the
  // queue never grows past kMaxForces.
  if (s_Forces.size() >= kMaxForces) s_Forces.pop_front();
  s_Forces.push_back(force);
}

void Reset() {
  std::lock_guard<std::mutex> guard(s_Lock);
  if (s_Published) {
    ++s_Changes;
    s_Changed.notify_all();
  }
  s_Snapshot = Snapshot{};
  s_Published = false;
  s_Forces.clear();
}

std::uint64_t Changes() {
  std::lock_guard<std::mutex> guard(s_Lock);
  return s_Changes;
}

bool AwaitChange(std::uint64_t seen, const std::function<bool()>& stop) {
  std::unique_lock<std::mutex> guard(s_Lock);
  // Waits in 10 ms slices so that stop() is checked again even when no change is ever notified.
  while (s_Changes == seen) {
    if (stop()) return false;
    s_Changed.wait_for(guard, std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace host::input
