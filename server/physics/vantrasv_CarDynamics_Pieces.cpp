// The car's pieces and failures, once per step before the sub-steps: random failures
// (the engine), the pieces that come off (entering the object table, the simulator and
// the broadphase as bodies of their own), and the pieces put back on the car.
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/physics/vantrasv_CarDynamics_local.h"

#include <cstdio>

#include "server/ai/ai_Tracking.h"
#include "server/physics/sv_Piece.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/sim_Simulator.h"

using namespace car;

namespace {

constexpr int kKindRace = 7;
constexpr int kFailureEngine = 5;
constexpr int kFailureFuel = 6;

}  // namespace

void vantrasv_CarDynamics::CheckFailures() {
  if (InAutopilot()) return;
  // A player's empty tank is reported every step while it stays empty.
  if (m_PlayerIndex >= 0 && m_Fuel <= 0.0f) {
    AddLog(kLogOutOfFuelReported);
    m_FailureWord |= 1 << kFailureFuel;
    ReportBroken();
  }
  const race_GrandPrix* gp = GrandPrix();
  ai_Tracking* record = m_pTracking;
  if (gp == nullptr || gp->kind != kKindRace || RaceFlagWord() != 0) return;
  if (record == nullptr || record->state != ai_Tracking::kRacing || record->mode == ai_Tracking::kWarmup) return;
  if (m_FailureWord == 0) return;
  int kind = 0;
  if (m_Distance > m_FailureDistance[kFailureEngine]) {
    kind = kFailureEngine;
  } else if (m_Fuel <= 0.0f) {
    kind = kFailureFuel;
  }
  if (record->failureKind != 7) record->failureKind = kind;
  if (kind == kFailureEngine && (m_FailureMask & (1 << kFailureEngine)) != 0) {
    m_Running = 0;
    AddLog(kLogEngineFailure);
    m_FailureWord |= 1 << kFailureEngine;
    ReportBroken();
  }
}

void vantrasv_CarDynamics::ManagePieces() {
  if (InAutopilot()) return;
  for (int k = 0; k < kPieceCount; ++k) {
    sv_Piece* piece = m_pPieces[k];
    if (piece == nullptr) continue;
    if ((m_Attached & (1 << k)) != 0) {
      // Pieces on the car stay out of the world.
      if (PieceInWorld(k)) LeaveWorld(k);
    } else if ((m_Present & (1 << k)) != 0 && ObjectSlotFree(k)) {
      EnterWorld(k);
      if (piece->InBroadphase()) piece->UpdateBroadphase();
      sim_Simulator::SetPieceDetached(1);
    }
  }
  UpdateMassProperties();
}

void vantrasv_CarDynamics::BreakPiece(int piece) {
  if (piece < 0 || piece >= kPieceCount) {
    std::printf("bad piece = %d\n", piece);
    return;
  }
  sim_Simulator::SetPieceDetached(1);
  m_Attached &= ~(1 << piece);
  PlacePiece(piece);
  SchedulePieceRebuild();
}

void vantrasv_CarDynamics::DetachWheel(int wheel) {
  if (wheel < 0 || wheel >= 4) {
    std::printf("bad piece = %d\n", wheel);
    return;
  }
  BreakPiece(wheel);
  // A car that loses a wheel is out of the race.
  ReportBroken();
  m_pPieces[wheel]->SetOwner(-1);
}

void vantrasv_CarDynamics::PlacePiece(int piece) {
  sv_Piece& p = *m_pPieces[piece];
  const sv_CarStateBlock& b = Block();
  const sim_SharedPart& shared = *m_pEntry->shared;
  Vec4 at;
  if (piece < 4) {
    at = b.wheelCentre[piece];
  } else {
    BodyToWorld(at, piece == kPieceRearWing ? shared.rearWingPoint : shared.frontWingPoint);
  }
  p.Position() = {at.x, at.y, at.z, 1.0f};
  p.Orientation() = b.rotation;
  p.Velocity() = b.velocity;
  p.AngularVelocity() = Sum(b.angularVelocity, Scaled(b.velocity, 0.1f));
  if (!p.InBroadphase()) p.InsertIntoBroadphase();
  p.UpdateDerived();
  const int triangle = m_WheelHint[kWheelFL] >= 0 ? m_WheelHint[kWheelFL] : SurfaceHint();
  p.SetTriangleWord(triangle);
  p.SetSurfaceHint(triangle);
}

void vantrasv_CarDynamics::TakePieceOutOfWorld(int piece) {
  sv_Piece* p = m_pPieces[piece];
  if (p == nullptr) return;
  if (PieceInWorld(piece)) LeaveWorld(piece);
  if (p->InBroadphase()) p->UpdateBroadphase();
}

void vantrasv_CarDynamics::ClearLostPieces() {
  if ((m_Attached & 0x80) == 0) return;
  for (int k = 0; k < kPieceCount; ++k) {
    sv_Piece* p = m_pPieces[k];
    if (p == nullptr || !PieceInWorld(k)) continue;
    if (p->InBroadphase()) p->RemoveFromBroadphase();
    LeaveWorld(k);
  }
  m_Present = m_Attached;
}

void vantrasv_CarDynamics::RemovePieces(int mask) {
  m_Attached |= mask & kAllPieces;
  for (int k = 0; k < kPieceCount; ++k) {
    sv_Piece* p = m_pPieces[k];
    if (p == nullptr || (m_Attached & (1 << k)) == 0) continue;
    // A piece on the car is never in the broadphase, wherever the object table stands.
    if (p->InBroadphase()) p->RemoveFromBroadphase();
    if (PieceInWorld(k)) LeaveWorld(k);
    if (k < 4) p->SetOwner(m_pEntry->carIndex);
  }
  m_Present = m_Attached;
}
