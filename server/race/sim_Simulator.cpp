/*
 * Keeps the simulator's object list and its two clocks. AddObject appends and hands back the new
 * index, RemoveObject erases the first match and keeps the order of the rest, and AdvanceTime
 * reads the game time and adds one fixed step to the simulator's own time. TransferState moves the
 * list, the collision switch, both times and the two static step values through the replay buffer,
 * in that order.
 */
#include "server/race/sim_Simulator.h"

#include <algorithm>

#include "server/physics/sv_StateBuffer.h"

#include "core/system/sys_FrameTimer.h"

int sim_Simulator::s_PieceDetached = 0;
float sim_Simulator::s_LastSteppedClock = -69.0f;

sim_Simulator::sim_Simulator() : m_LastReading(sys_FrameTimer::GetTime()), m_Time(m_LastReading) {
  m_Objects.reserve(kObjectRoom);
}

sim_Simulator::~sim_Simulator() = default;

int sim_Simulator::AddObject(sv_Entity* object) {
  m_Objects.push_back(object);
  return static_cast<int>(m_Objects.size()) - 1;
}

int sim_Simulator::RemoveObject(sv_Entity* object) {
  const auto it = std::find(m_Objects.begin(), m_Objects.end(), object);
  // An absent object and the object at index 0 both give 0, so a caller cannot tell them apart by
  // the result.
  if (it == m_Objects.end()) return 0;
  const int index = static_cast<int>(it - m_Objects.begin());
  m_Objects.erase(it);
  return index;
}

void sim_Simulator::AdvanceTime() {
  m_LastReading = sys_FrameTimer::GetTime();
  m_Time += kStep;
}

void sim_Simulator::ForgetMachine() {
  // The same values the statics take at program start.
  s_PieceDetached = 0;
  s_LastSteppedClock = -69.0f;
}

void sim_Simulator::TransferState(sv_StateBuffer& buffer) {
  buffer.Vector(m_Objects);
  buffer.Field(m_Collisions);
  buffer.Field(m_LastReading);
  buffer.Field(m_Time);
  buffer.Field(s_PieceDetached);
  buffer.Field(s_LastSteppedClock);
}
