// The race server's simulator: the base's object list and step, with the session's
// cars in a list of their own (in grid order, no duplicates). Its step is the race
// server's (vantrasv_Server::Simulate) and its per-step tracking the server's track
// progress (vantrasv_Server::TrackProgress). The cars belong to the set-up's pool.
#pragma once

#include <vector>

#include "server/race/sim_Simulator.h"

class vantrasv_CarDynamics;
class vantrasv_Server;

class sv_Simulator : public sim_Simulator {
 public:
  // Room for the 23 cars of the pool.
  static constexpr int kCarRoom = 23;

  explicit sv_Simulator(vantrasv_Server* server);

  void Simulate() override;
  void StepAI() override;

  // The car's index when it is in the list already; otherwise appends it and returns
  // the new index.
  int AddCar(vantrasv_CarDynamics* car);
  // Removes it, keeping the order of the rest; its former index, or -1 when absent.
  int RemoveCar(vantrasv_CarDynamics* car);
  const std::vector<vantrasv_CarDynamics*>& Cars() const { return m_Cars; }
  // The base's state and the car list.
  void TransferState(sv_StateBuffer& buffer) override;
  vantrasv_Server* Server() const { return m_pServer; }

 private:
  vantrasv_Server* m_pServer;
  std::vector<vantrasv_CarDynamics*> m_Cars;
};
