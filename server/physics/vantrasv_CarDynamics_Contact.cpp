// The car's contact step, once per sub-step after the collisions: the world box, the
// stranded-car watch, the wheels on the track surface (the surface kinds, the pit-lane
// strips and the surface's edge as a wall) and the body points against the ground.
#include <cmath>

#include "server/physics/col_TrackSurface.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/physics/vantrasv_CarDynamics_local.h"

using namespace car;

namespace {

// Sub-step length; the stranded timer below advances by this much on every sub-step that calls
// ContactStep.
constexpr float kDt = vantrasv_CarDynamics::kSubStep;


// A triangle wave of period 1 and height 0.5: the kerbs', grass's and gravel's bumps.
float Tri(float u) {
  // f is the fractional part in [0, 1), so negative inputs work too: Tri(1.3) = 0.3, Tri(1.8) =
  // 0.2, Tri(-0.2) = 0.2.
  const float f = u - std::floor(u);
  return f < 0.5f ? f : 1.0f - f;
}

// Kinds of the track surface's triangles.
bool IsTarmac(int code) { return code >= 1 && code <= 8; }
// Each kind covers eight consecutive codes; a code outside 1..34 gets the neutral factors in
// WheelContact's final else.
bool IsKerb(int code) { return code >= 9 && code <= 16; }
bool IsGrass(int code) { return code >= 17 && code <= 24; }
bool IsGravel(int code) { return code >= 25 && code <= 32; }
constexpr int kPitEntry = 33;
constexpr int kPitExit = 34;

}  // namespace

void vantrasv_CarDynamics::ContactStep() {
  sv_CarStateBlock& b = Block();
  // 1. The world box and the broadphase.
  UpdateWorldBox();

  // 2. A car on its side or roof that has come to a stop is put back after 6 s.
  if (b.rotation.m[1][1] < 0.5f && b.speed < 1.0f) {
    // Both conditions must hold on every sub-step, because any sub-step that breaks either one
    // resets the timer, so the 6 s has to be continuous.
    m_StrandedTime += kDt;
    if (m_StrandedTime > 6.0f) {
      PutBackOnTrack();
      // After the car is put back, wheel and body contact are skipped for this sub-step.
      return;
    }
  } else {
    m_StrandedTime = 0.0f;
  }

  WheelContact();
  if (m_BodyContact) BodyContact();
}

void vantrasv_CarDynamics::WheelContact() {
  sv_CarStateBlock& b = Block();
  const col_TrackSurface* surface = col_TrackSurface::Current();
  // With no surface, or an empty one, the wheels keep every value from the previous sub-step.
  if (surface == nullptr || surface->TriangleCount() == 0) return;
  // The third rotation row, used only by gravel for the speed along the car.
  const Vec4 forward{b.rotation.m[2][0], b.rotation.m[2][1], b.rotation.m[2][2], 0.0f};
  // When this holds, a detached wheel is still treated as touching the surface.
  const bool missingAsAttached = m_PlayerIndex == -1 && !ComputerRacing();

  for (int i = 0; i < 4; ++i) {
    // 3. The triangle under the wheel.
    const Vec4& point = b.contactPoint[i];
    float height = 0.0f;
    col_SurfaceContact edge{};
    const int result = surface->ContactQuery(point.x, point.z, height, m_WheelHint[i], edge);
    // The normal, surface code and light come from the hint triangle even for a detached wheel; a
    // negative hint leaves the previous values.
    if (m_WheelHint[i] >= 0) surface->TriangleContact(m_WheelHint[i], b.normal[i], m_SurfaceCode[i], m_Light[i]);

    // 4. A wheel that has come off touches nothing.
    if ((m_Attached & (1 << i)) == 0 && !missingAsAttached) {
      m_QueryResult[i] = 0;
      // A detached wheel's ground sits exactly at its lowest point, so it never penetrates.
      Lane(b.groundHeight, i) = b.wheelCentre[i].y - m_WheelRadius[i];
      continue;
    }
    m_QueryResult[i] = result;
    // Only a hit on a triangle updates the height; other results reuse the last one at the end of
    // the loop.
    if (result == 0) m_SurfaceHeight[i] = height;

    if (result == 1) {
      // The surface's edge is a wall: the wheel's point, raised most of the way to the
      // centre of mass, is stopped and pushed back.
      const Vec4 p{point.x, 0.25f * point.y + 0.75f * b.position.y, point.z, 1.0f};
      const Vec4& n = edge.normal;
      Vec4 velocity;
      PointVelocity(velocity, p);
      const float vn = Dot(velocity, n);
      // Impulses are applied only while the point moves into the wall, but the push-out below
      // always runs.
      if (vn < 0.0f) {
        Vec4 tangent{velocity.x - n.x * vn, velocity.y - n.y * vn, velocity.z - n.z * vn, 0.0f};
        const float speed = Float_Sqrt(Dot(tangent, tangent));
        if (speed > 0.0f) {
          tangent = {tangent.x / speed, tangent.y / speed, tangent.z / speed, 0.0f};
          // A sideways drag of 1% of the sliding speed along the wall.
          ApplyImpulse(p, tangent, -0.01f * speed / ImpulseDenominator(p, tangent));
        }
        // A factor of 1.1 reverses the normal speed with a 0.1 rebound.
        ApplyImpulse(p, n, -1.1f * vn / ImpulseDenominator(p, n));
      }
      b.position.x += n.x * edge.distance;
      b.position.y += n.y * edge.distance;
      b.position.z += n.z * edge.distance;
      // Front wheels (0, 1) fail at 15, rear wheels at 40. Example: a front wheel with vn = -14
      // lies between -13.5 and -15, so only the failure distance is recorded; vn = -16 detaches it
      // if breakable.
      const float hard = i < 2 ? 15.0f : 40.0f;
      if (vn < -hard) {
        if (Breakable(i)) DetachWheel(i);
      } else if (vn < -0.9f * hard) {
        m_FailureDistance[kFailTyreBlowoutFL + i] = m_Distance;
      }
    }

    // The surface's kind.
    const int code = m_SurfaceCode[i];
    float bump = 0.0f;
    // With effects off, the code is forced into the tarmac range and the wheel grips fully, with
    // no bumps.
    if (!m_SurfaceEffects) {
      m_SurfaceCode[i] = 1;
      m_XFriction[i] = m_YFriction[i] = m_Rolling[i] = 1.0f;
      m_Grass[i] = m_Dirt[i] = 0.0f;
    } else {
      const sim_TrackPart& track = *m_pEntry->trackInUse;
      const float spin = std::fabs(Lane(b.wheelSpin, i));
      const float x = point.x;
      const float z = point.z;
      if (IsTarmac(code)) {
        const sim_SurfaceFactors& f = track.surface[kSurfTarmac];
        m_XFriction[i] = f.xFriction;
        m_YFriction[i] = f.yFriction;
        m_Rolling[i] = f.rolling;
        // Tarmac scrubs grass and dirt off in proportion to wheel spin, down to 0; grass and
        // gravel add them about three times faster, up to 1.
        m_Grass[i] = FMax(m_Grass[i] - 2.917926e-5f * spin, 0.0f);
        m_Dirt[i] = FMax(m_Dirt[i] - 2.917926e-5f * spin, 0.0f);
      } else if (IsKerb(code)) {
        const sim_SurfaceFactors& f = track.surface[kSurfKerb];
        m_XFriction[i] = f.xFriction;
        m_YFriction[i] = f.yFriction;
        m_Rolling[i] = f.rolling;
        // Kerb bumps repeat every 0.5 in x and z and peak at bumpyness when both triangles peak (x
        // = 0.25 gives Tri(0.5) = 0.5).
        bump = f.bumpyness * (Tri(2.0f * x) + Tri(2.0f * z));
      } else if (IsGrass(code)) {
        const sim_SurfaceFactors& f = track.surface[kSurfGrass];
        m_XFriction[i] = f.xFriction;
        m_YFriction[i] = f.yFriction;
        m_Rolling[i] = f.rolling;
        m_Grass[i] = FMin(m_Grass[i] + 8.842202e-5f * spin, 1.0f);
        bump = f.bumpyness * (Tri(x / 4.0f) + Tri(z / 4.0f));
      } else if (IsGravel(code)) {
        // Gravel grips better and drags harder the faster the car ploughs into it.
        const sim_SurfaceFactors& f = track.surface[kSurfGravel];
        const float along = std::fabs(Dot(b.velocity, forward));
        const float across = std::fabs(
            (b.velocity.x * b.rotation.m[0][0] + b.velocity.y * b.rotation.m[0][1]) + b.velocity.z * b.rotation.m[0][2]);
        // Example: xFriction 0.6 with along = 5 gives 0.8, capped at 1; rolling below has no cap.
        m_XFriction[i] = FMin(f.xFriction + 0.04f * along, 1.0f);
        m_YFriction[i] = FMin(f.yFriction + 0.04f * across, 1.0f);
        m_Rolling[i] = f.rolling + 4.0f * along;
        m_Dirt[i] = FMin(m_Dirt[i] + 8.842202e-5f * spin, 1.0f);
        bump = f.bumpyness * (Tri(x / 3.0f) + Tri(z / 3.0f));
      } else if (code == kPitEntry) {
        // Pit strips leave this wheel's friction, grass and dirt as they were.
        PitLaneEntry(i);
      } else if (code == kPitExit) {
        PitLaneExit(i);
      } else {
        m_XFriction[i] = m_YFriction[i] = m_Rolling[i] = 1.0f;
        m_Grass[i] = m_Dirt[i] = 0.0f;
      }
      // A computer car that has been knocked about grips less for a while.
      if ((IsTarmac(code) || IsKerb(code) || IsGrass(code)) && m_PlayerIndex == -1 && RunDownSpinTimer()) {
        m_XFriction[i] *= 0.25f;
        m_YFriction[i] *= 0.25f;
      }
    }
    // Bumps lower the ground under the wheel.
    Lane(b.groundHeight, i) = m_SurfaceHeight[i] - bump;
  }
}

void vantrasv_CarDynamics::BodyContact() {
  sv_CarStateBlock& b = Block();
  const col_TrackSurface* surface = col_TrackSurface::Current();
  if (surface == nullptr || surface->TriangleCount() == 0) return;
  bool sound = true;
  for (int i = 0; i < 4; ++i) {
    if (m_TyreFailure[i] != 1.0f || Lane(b.suspFactor, i) != 1.0f) sound = false;
  }
  // Sliding drag on body points: light with all tyres and suspension intact, heavier otherwise,
  // and heaviest when overturned.
  float factor = sound ? 0.01f : 0.1f;
  if (b.rotation.m[1][1] < 0.5f) factor = 0.12f;

  for (int j = 0; j < m_BodyPointCount; ++j) {
    Vec4 p;
    BodyToWorld(p, m_BodyPoints[j]);
    float height = 0.0f;
    col_SurfaceContact edge{};
    const int result = surface->ContactQuery(p.x, p.z, height, m_BodyHint[j], edge, col_TrackSurface::kWalkSteps);
    Vec4 n;
    float depth;
    if (result == 0) {
      // Points from index 9 onward record their clearance even when above ground, because this
      // runs before the skip.
      if (j >= 9) m_FloorHeight[j - 9] = p.y - height;
      if (p.y >= height) continue;
      int kind = 0, light = 0;
      // Only the normal is used; kind and light are discarded.
      surface->TriangleContact(m_BodyHint[j], n, kind, light);
      depth = height - p.y;
    } else if (result == 1) {
      n = edge.normal;
      depth = edge.distance;
    } else {
      continue;
    }

    Vec4 velocity;
    PointVelocity(velocity, p);
    const float vn = Dot(velocity, n);
    // Points already moving away from the surface are left alone.
    if (vn >= 0.0f) continue;
    // The triangle kind goes only into the log; 0 when there is no hint.
    const int code = m_BodyHint[j] >= 0 ? surface->Triangle(m_BodyHint[j]).kind : 0;
    if (vn < -5.0f) {
      const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(result == 1 ? kLogBodyEdge : kLogBodySurface),
                                     static_cast<std::uint8_t>(Float_ToInt(-vn)), static_cast<std::uint8_t>(j),
                                     static_cast<std::uint8_t>(code)};
      AddLog(bytes, 4);
    }
    Vec4 tangent{velocity.x - n.x * vn, velocity.y - n.y * vn, velocity.z - n.z * vn, 0.0f};
    const float slide = Float_Sqrt(Dot(tangent, tangent));
    if (slide > 0.0f) {
      tangent = {tangent.x / slide, tangent.y / slide, tangent.z / slide, 0.0f};
      ApplyImpulse(p, tangent, -factor * slide / ImpulseDenominator(p, tangent));
    }
    // Unlike the wheel's wall hit, this cancels the normal speed with no rebound.
    ApplyImpulse(p, n, -vn / ImpulseDenominator(p, n));
    // Each contacting point pushes the body out by its own depth before the next point is tested.
    b.position.x += n.x * depth;
    b.position.y += n.y * depth;
    b.position.z += n.z * depth;
    if (result == 1) MarkOffMesh();

    // Hard hits break what the point belongs to.
    if (j == 9 || j == 10) {
      AddLog(kLogFloor);
    } else if (vn < -15.0f) {
      // Points 1 and 3 take the front wing if it is attached, otherwise the nose; points 4 and 5
      // take the nose and then the wing; points 7 and 8 take the rear wing.
      if (j == 1 || j == 3) {
        if (m_Attached & (1 << kPieceFrontWing)) {
          if (Breakable(kPieceFrontWing)) BreakPiece(kPieceFrontWing);
        } else if (Breakable(kPieceNose)) {
          BreakPiece(kPieceNose);
        }
      } else if (j == 4 || j == 5) {
        if (Breakable(kPieceNose)) {
          BreakPiece(kPieceNose);
          if (Breakable(kPieceFrontWing)) BreakPiece(kPieceFrontWing);
        }
      } else if (j == 7 || j == 8) {
        if (Breakable(kPieceRearWing)) BreakPiece(kPieceRearWing);
      }
    }
  }
}
