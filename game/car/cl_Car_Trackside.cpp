// The client car as the skinned trackside objects see it (sko_Car): its body, sway,
// wheels and front parts for the cockpit and the pit crew, its set-up's fuel, and the
// crew carrying its body and front parts while it serves the car.
#include "game/car/cl_Car.h"
#include "game/car/cl_CarPart.h"
#include "game/car/cl_CarWheel.h"
#include "render/mesh/LodMeshInstance.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Team.h"
#include "world/skinned/sko_Cockpit.h"
#include "world/skinned/sko_PitCrew.h"

namespace {

// The car's part of a crew's front part: the front wing or the nose.
int CarPart(int part) { return part == sko_Car::kFrontFin ? cl_Car::kFrontWing : cl_Car::kNose; }
int CarPartBit(int part) { return part == sko_Car::kFrontFin ? cl_Car::kFrontWingBit : cl_Car::kNoseBit; }

}  // namespace

void cl_Car::SkoSetBodyMatrix(const Matrix44& m) {
  m_Body = m;
  m_pBody->m_Matrix = m;
  for (int p = 0; p < 3; ++p) {
    if (m_pParts[p]->Attached()) m_pParts[p]->Instance().SetTransform(m_Body, m_PartOffsets[p], m_pBody->m_ReflectionScroll);
  }
}

int cl_Car::SkoBrightness() const { return m_pBody->m_Light; }

float cl_Car::SkoSecondPass(int i) const {
  return i == 0 ? static_cast<float>(m_pBody->m_Shade) : m_pBody->m_ReflectionScroll;
}

float cl_Car::SkoCameraDistance() const { return m_pBody->m_Distance; }

int cl_Car::SkoPlayerIndex() const { return m_Controller >= 0 ? m_LocalPlayer : -1; }

int cl_Car::SkoWheelOnCar(int wheel) const { return (m_Record.attached & (1 << wheel)) != 0 ? 1 : 0; }

int cl_Car::SkoWheelKind(int wheel) const { return m_pWheels[wheel]->TyreKind(); }

int cl_Car::SkoWheelStyle(int wheel) const { return m_pWheels[wheel]->WheelStyle(); }

int cl_Car::SkoPartOnCar(int part) const { return (m_Record.attached & CarPartBit(part)) != 0 ? 1 : 0; }

Vec4 cl_Car::SkoPartAnchor(int part) const { return m_PartOffsets[CarPart(part)]; }

void cl_Car::SkoSetPartMatrix(int part, const Matrix44& m) { m_pParts[CarPart(part)]->Instance().SetMatrix(m, 0.0f); }

void cl_Car::SkoAddToGroup(LodMeshInstance* instance) { m_Group.Add(instance); }

void cl_Car::SkoRemoveFromGroup(LodMeshInstance* instance) { m_Group.Remove(instance); }

float cl_Car::SkoFuel() const { return m_pEntry != nullptr && m_pEntry->car != nullptr ? m_pEntry->car->Fuel() : 0.0f; }

void cl_Car::SkoAddFuel(float amount) {
  if (m_pEntry != nullptr && m_pEntry->car != nullptr) m_pEntry->car->SetFuel(m_pEntry->car->Fuel() + amount);
}

int cl_Car::SkoSteeringOffsetIndex() const {
  // The set-up's steering offset follows its team: the team's slot picks the entry.
  return m_pEntry != nullptr && m_pEntry->teamIndex >= 0 ? m_pEntry->teamIndex + 1 : 0;
}

const char* cl_Car::SkoTeamModel() const {
  return m_pEntry != nullptr && m_pEntry->teamRecord != nullptr ? m_pEntry->teamRecord->model : nullptr;
}

float cl_Car::SkoCockpitShift() const {
  return m_pEntry != nullptr && m_pEntry->teamRecord != nullptr ? m_pEntry->teamRecord->cockpitshift : 0.0f;
}

int cl_Car::SkoDriverId() const {
  return m_pEntry != nullptr && m_pEntry->driver != nullptr ? m_pEntry->driver->driverid : 0;
}

void cl_Car::FollowPitCrew() {
  sko_PitCrew* crew = sko_PitCrew::Get();
  if (!m_PitCrewServing || crew == nullptr || !crew->Serves(this)) return;
  crew->AttachCar();
  for (int part : {sko_Car::kNose, sko_Car::kFrontFin})
    crew->PlaceNose(part, sko_PitCrew::FrontPartOffset(part, SkoPartAnchor(part)));
}

void cl_Car::Draw() {
  if (sko_Cockpit* cockpit = sko_Cockpit::Get()) cockpit->DrawCar(this);
}

void cl_Car::ForgetTrackside() {
  if (sko_Cockpit* cockpit = sko_Cockpit::Get()) cockpit->ForgetCar(this);
  if (sko_PitCrew* crew = sko_PitCrew::Get()) crew->ForgetCar(this);
}
