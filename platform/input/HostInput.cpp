#include "platform/input/HostInput.h"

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

}  // namespace

void Publish(const Snapshot& snapshot) {
  std::lock_guard<std::mutex> guard(s_Lock);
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
  if (s_Forces.size() >= kMaxForces) s_Forces.pop_front();
  s_Forces.push_back(force);
}

void Reset() {
  std::lock_guard<std::mutex> guard(s_Lock);
  s_Snapshot = Snapshot{};
  s_Published = false;
  s_Forces.clear();
}

}  // namespace host::input
