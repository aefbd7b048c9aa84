/*
 * Holds the session's cars in an ordered list without duplicates, hands the step and per-step
 * tracking to the race server, and adds the list to the base's transferred state.
 */
#include "server/race/sv_Simulator.h"

#include <algorithm>

#include "server/physics/sv_StateBuffer.h"

#include "server/race/vantrasv_Server.h"

sv_Simulator::sv_Simulator(vantrasv_Server* server) : m_pServer(server) { m_Cars.reserve(kCarRoom); }

void sv_Simulator::Simulate() { m_pServer->Simulate(); }

void sv_Simulator::StepAI() { m_pServer->TrackProgress(); }

int sv_Simulator::AddCar(vantrasv_CarDynamics* car) {
  const auto it = std::find(m_Cars.begin(), m_Cars.end(), car);
  if (it != m_Cars.end()) return static_cast<int>(it - m_Cars.begin());
  m_Cars.push_back(car);
  return static_cast<int>(m_Cars.size()) - 1;
}

int sv_Simulator::RemoveCar(vantrasv_CarDynamics* car) {
  const auto it = std::find(m_Cars.begin(), m_Cars.end(), car);
  if (it == m_Cars.end()) return -1;
  const int index = static_cast<int>(it - m_Cars.begin());
  // Erasing shifts every later car down one index.
  m_Cars.erase(it);
  return index;
}

void sv_Simulator::TransferState(sv_StateBuffer& buffer) {
  // The base's state goes into the buffer before the car list.
  sim_Simulator::TransferState(buffer);
  buffer.Vector(m_Cars);
}
