// The client car's state record: placement, wheels, engine and speed values, masks and
// the one-shot car events.
#include <cstdint>

#include "core/maths/math_Float.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "game/car/car_Effects.h"
#include "game/car/car_Shadow.h"
#include "game/car/car_WheelEffects.h"
#include "game/car/cl_Car.h"
#include "game/car/cl_CarPart.h"
#include "game/car/cl_CarWheel.h"
#include "game/car/cl_RecordMatrix.h"
#include "game/client/cl_GameClient.h"
#include "render/mesh/LodMeshInstance.h"
#include "render/scene/scn_Scene.h"
#include "server/net/net_MessageReader.h"
#include "server/physics/sim_Setup.h"
#include "world/weather/wx_Weather.h"
#include "soundclient/snd_Interface.h"

namespace {

// A contact's direction byte (0-8): the direction code for the sound report and the
// angle in degrees for the force feedback's knock.
struct Direction {
  int code;
  int angle;
};
constexpr Direction kDirections[9] = {{1024, 225}, {256, 270}, {768, 135}, {512, 45}, {256, 270},
                                      {512, 45},   {2304, 180}, {1024, 225}, {768, 135}};

// The highest event code; codes above it are skipped like those that do nothing.
constexpr int kLastEvent = 35;

bool HardGround(int s) { return (s >= 1 && s <= 16) || s >= 36; }

Vec4 Row(const Matrix44& m, int r) { return Vec4{m.m[r][0], m.m[r][1], m.m[r][2], 0.0f}; }

}  // namespace

void cl_Car::ReadState(net_MessageReader& reader) {
  // 1. Placement, present mask, driver value, surface triangle; the body's lighting.
  m_Damaged = 0;
  cl_ReadRecordMatrix(reader, m_Body);
  m_Present = reader.ReadInt();
  const float driverValue = reader.ReadFloat();
  const int triangle = reader.ReadInt();
  m_pBody->m_Matrix = m_Body;
  m_pBody->m_ReflectionScroll = driverValue;
  if (triangle >= 0) SetSurfaceHint(triangle);
  m_pBody->UpdateLighting();
  // Before an undrawn frame the effects, shadows and wheel matrices are left as they are.
  const bool drawn = m_pClient == nullptr || m_pClient->RecordsDrawn() != 0;

  // 3. Attached parts follow the body; detached ones light themselves.
  for (int p = 0; p < 3; ++p) {
    LodMeshInstance& part = m_pParts[p]->Instance();
    if (m_pParts[p]->Attached()) {
      part.SetTransform(m_Body, m_PartOffsets[p], driverValue);
      part.m_Light = m_pBody->m_Light;
    } else {
      part.UpdateLighting();
    }
  }

  // 4. The pit crew carries the body and the front parts while it serves the car.
  FollowPitCrew();

  // 5. Speeds from the velocity as stored before this record.
  const Vec4 zAxis = Row(m_Body, 2);
  const float* v = m_Record.velocity;
  const float forwardSpeed = (v[0] * zAxis.x + v[1] * zAxis.y) + v[2] * zAxis.z;
  const float speedSquared = (v[0] * v[0] + v[1] * v[1]) + v[2] * v[2];

  // 6. The car effects; the smoke threshold follows the weather.
  wx_Weather* weather = wx_Weather::Get();
  const int wet = weather != nullptr ? weather->IsTrackWet() : 0;
  if (m_pEffects != nullptr && drawn) {
    m_pEffects->Update(m_Body, m_Shown, m_Zone33);
    m_pEffects->SetSpeed(forwardSpeed);
  }
  m_SmokeThreshold = wet ? 10000.0f : 200.0f;
  if (weather != nullptr && drawn) {
    const float shade = weather->GetShade();
    m_pBody->SetShade(shade);
    for (cl_CarPart* part : m_pParts) part->Instance().SetShade(shade);
  }

  // 7. Shadows.
  const int hidden = m_Ghost || !m_Shown ? 1 : 0;
  if (drawn) UpdateShadows(hidden);

  // 8. Steering and the wheels.
  m_Steering = reader.ReadFloat();
  for (int i = 0; i < 4; ++i) ReadWheel(i, reader, hidden, forwardSpeed, speedSquared, drawn);

  // The rear wheels' ground for the water spray (kept while both are missing).
  if (m_pEffects != nullptr) {
    const bool rearLeft = (m_Record.attached & 0x8) != 0 || m_Record.attached == 0;
    const bool rearRight = (m_Record.attached & 0x4) != 0 || m_Record.attached == 0;
    if (rearLeft || rearRight) {
      bool hard = true;
      if (rearRight && !HardGround(m_Record.surface[2])) hard = false;
      if (rearLeft && !HardGround(m_Record.surface[3])) hard = false;
      m_pEffects->SetRearHardGround(hard ? 1 : 0);
    }
  }

  // 9. Engine, speed and the rest.
  m_Record.engineSpeed = reader.ReadFloat();
  m_Record.fuel = reader.ReadFloat();
  m_Record.fuelFlow = reader.ReadFloat();
  m_Record.engineTemperature = reader.ReadFloat();
  m_Record.gauge = reader.ReadFloat();
  m_Record.clutch = reader.ReadFloat();
  m_Record.driveTrain = reader.ReadInt();
  m_Record.automaticGears = reader.ReadInt();
  m_Record.gear = reader.ReadInt();
  m_Record.word3 = reader.ReadInt();
  m_Record.speed = reader.ReadFloat();
  m_Record.throttle = reader.ReadFloat();
  m_Record.longitudinal = reader.ReadFloat();
  m_Record.lateral = reader.ReadFloat();
  for (float& c : m_Record.velocity) c = reader.ReadFloat();
  m_Record.flags = reader.ReadInt();
  const int attached = reader.ReadInt();
  if (attached != m_Record.attached) {
    m_Record.attached = attached;
    snd_Interface::Get()->ReportCarStatus(SoundId(), attached);
  }
  const int position = reader.ReadInt();
  if (position != m_RacePosition) {
    m_RacePosition = position;
    snd_Interface::Get()->ReportPosition(SoundId(), position);
  }
  m_TrackLinePoint = reader.ReadInt();

  // 10. The body parts' attachment.
  static constexpr int kPartBits[3] = {kFrontWingBit, kRearWingBit, kNoseBit};
  for (int p = 0; p < 3; ++p) {
    const int on = (m_Record.attached & kPartBits[p]) != 0 ? 1 : 0;
    m_pParts[p]->SetAttached(on);
    if (m_Ghost) continue;
    if (m_pPartShadows[p] != nullptr) m_pPartShadows[p]->SetAlpha(on && !hidden ? 127 : 0);
  }

  // 11. The events: a count byte, then the event bytes; 5-9 carry three parameter bytes.
  m_RearScrape = 0;
  m_Knock = 0;
  // mend: the count is one byte, and no more events are read than the record holds.
  int count = reader.ReadInt() & 0xFF;
  std::uint8_t events[256];
  int n = 0;
  while (n < count && !reader.AtRecordEnd()) events[n++] = static_cast<std::uint8_t>(reader.ReadInt());
  count = n;
  bool firstContact = true;
  for (int e = 0; e < count; ++e) {
    const int code = events[e];
    if (code >= 5 && code <= 9) {
      if (e + 3 >= count) break;  // a contact without its parameters ends the list
      ApplyEvent(code, events + e + 1, firstContact);
      e += 3;
    } else {
      ApplyEvent(code, nullptr, firstContact);
    }
  }

  // 12. Wheel flags, attachment and glow.
  for (int i = 0; i < 4; ++i) {
    const int f = m_Record.flags;
    std::uint8_t bits = m_WheelFlags[i] & ~0x0C;
    if ((f >> (i + 4) & 1) || (f >> (i + 16) & 1)) bits |= 0x4;
    if ((f >> (i + 8) & 1) || (f >> (i + 20) & 1)) bits |= 0x8;
    m_WheelFlags[i] = bits;
    cl_CarWheel* wheel = m_pWheels[i];
    if ((m_Record.attached & (1 << i)) == 0) {
      wheel->m_Attached = 0;
      if (!m_Ghost) {
        if (m_pWheelShadows[i] != nullptr) m_pWheelShadows[i]->SetAlpha(0);
        m_Damaged = 1;
      }
    } else {
      wheel->m_Attached = 1;
      if (!m_Ghost && !hidden && m_pWheelShadows[i] != nullptr) m_pWheelShadows[i]->SetAlpha(127);
    }
    if (m_Record.brakeTemperature[i] > 750.0f) wheel->SetGlow(1);
  }

  // 13. Force feedback.
  if (m_pScheme != nullptr) ApplyForceFeedback();

  // 14. The ghost's transparency follows its distance from the source car; the other
  // cars show the pieces they have.
  if (m_Ghost) {
    if (m_Shown) {
      int alpha = 32;
      const cl_Car* source = m_pClient != nullptr ? m_pClient->CarInSlot(m_SourceCarId) : nullptr;
      if (source != nullptr) {
        const Matrix44& o = source->BodyMatrix();
        const float dx = o.m[3][0] - m_Body.m[3][0], dy = o.m[3][1] - m_Body.m[3][1], dz = o.m[3][2] - m_Body.m[3][2];
        float d = Float_Sqrt((dx * dx + dy * dy) + dz * dz);
        if (d > 75.0f) d = 75.0f;
        if (d < 2.0f) d = 0.0f;
        alpha = 32 - static_cast<int>((1.0f - d / 75.0f) * 28.0f);
      }
      scn_Scene* scene = scn_Scene::Get();
      scene->m_BlendCeiling = alpha;
      if (alpha < scene->m_BlendLevel) scene->m_BlendLevel = alpha;
    }
    m_pBody->SetVisible(m_Shown);
    for (cl_CarPart* part : m_pParts) part->Instance().SetVisible(m_Shown);
    for (cl_CarWheel* wheel : m_pWheels) wheel->m_Shown = m_Shown;
  } else {
    for (int p = 0; p < 3; ++p) m_pParts[p]->Instance().SetVisible((m_Present & kPartBits[p]) != 0 ? m_Shown : 0);
    for (int i = 0; i < 4; ++i) m_pWheels[i]->m_Shown = (m_Present & (1 << i)) != 0 ? m_Shown : 0;
  }
}

void cl_Car::ReadWheel(int i, net_MessageReader& reader, int hidden, float forwardSpeed, float speedSquared,
                       bool drawn) {
  const sim_SharedPart* shared = m_pEntry != nullptr ? m_pEntry->shared : nullptr;
  const sim_TrackPart* track = m_pEntry != nullptr ? m_pEntry->trackInUse : nullptr;
  // Steer and camber: the front wheels only; the inner wheel turns by the Ackermann
  // share.
  float steer = 0.0f;
  float camber = 0.0f;
  if (i < 2) {
    const float gearing = shared != nullptr ? shared->steeringGearing : 0.2f;
    steer = m_Steering * gearing;
    const float ackermann = shared != nullptr ? shared->ackermannRatio : 0.7f;
    if ((i == 0 && steer < 0.0f) || (i == 1 && steer > 0.0f)) steer *= ackermann;
    camber = track != nullptr ? track->camber[i] : 0.0f;
  }

  const float angle = reader.ReadFloat();
  m_Record.spinSpeed[i] = reader.ReadFloat();
  m_Record.suspension[i] = reader.ReadFloat();
  m_Record.groundHeight[i] = reader.ReadFloat();
  m_Record.surface[i] = reader.ReadInt();
  m_Record.light[i] = reader.ReadInt();
  m_Record.load[i] = reader.ReadFloat();
  m_Record.grass[i] = reader.ReadFloat();
  m_Record.dirt[i] = reader.ReadFloat();
  m_Record.brakeTemperature[i] = reader.ReadFloat();
  cl_CarWheel* wheel = m_pWheels[i];
  wheel->SetTriangleHint(m_pBody->m_SurfaceHint);
  if (!drawn) {
    // The spin's step and the pit-lane zone carry over to the next drawn frame.
    if (wheel->m_Attached) {
      wheel->m_LightLevel = m_Record.light[i];
      wheel->m_SpinDelta = angle - wheel->m_SpinAngle;
      wheel->m_SpinAngle = angle;
    }
    m_Record.spinAngle[i] = angle;
    if (!m_Ghost && m_Record.surface[i] == 33) m_Zone33 = 1;
    if (!m_Ghost && m_Record.surface[i] == 34) m_Zone33 = 0;
    return;
  }

  // The hub in the body, hanging its suspension length below the mount point.
  Vec4 hubLocal = shared != nullptr ? shared->mountPoint[i] : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  hubLocal.y -= m_Record.suspension[i];
  hubLocal.w = 1.0f;
  Vec4 hub;
  Matrix44::Transform(m_Body, hub, hubLocal);
  // Row vectors: the turn about the car's own y axis applies first, then the body.
  Matrix44 turn;
  Matrix44::RotationY(turn, steer);
  Matrix44 steered = m_Body;
  Matrix44::PreMultiply(steered, turn);
  steered.m[3][0] = hub.x;
  steered.m[3][1] = hub.y;
  steered.m[3][2] = hub.z;
  steered.m[3][3] = 1.0f;
  m_Steered[i] = steered;

  if (wheel->m_Attached) {
    // Spun about its axle, tilted by the camber, turned by the steering, carried by the
    // body.
    Matrix44 spin, tilt;
    Matrix44::RotationX(spin, angle);
    Matrix44::RotationZ(tilt, 3.0f * camber);
    Matrix44& m = wheel->m_SpinMatrix;
    m = steered;
    Matrix44::PreMultiply(m, tilt);
    Matrix44::PreMultiply(m, spin);
    wheel->m_SpinMatrix.m[3][0] = hub.x;
    wheel->m_SpinMatrix.m[3][1] = hub.y;
    wheel->m_SpinMatrix.m[3][2] = hub.z;
    wheel->m_SpinMatrix.m[3][3] = 1.0f;
    wheel->m_LightLevel = m_Record.light[i];
    wheel->m_Glow.matrix = steered;
    wheel->m_SpinDelta = angle - wheel->m_SpinAngle;
    wheel->m_SpinAngle = angle;
    if (m_pWheelShadows[i] != nullptr) {
      m_pWheelShadows[i]->SetAlpha(hidden ? 0 : 127);
      m_pWheelShadows[i]->m_Matrix = steered;
    }
  }
  m_Record.spinAngle[i] = angle;
  UpdateWheelEffects(i, steered, forwardSpeed, speedSquared);
}

void cl_Car::ApplyEvent(int code, const std::uint8_t* p, bool& firstContact) {
  if (code > kLastEvent) return;
  switch (code) {
    case 3:
      if (m_pEffects != nullptr) m_pEffects->TriggerExhaust(1);
      if (!m_Ghost) m_SoundFlags |= kSoundExhaust;
      break;
    case 4: {
      m_RearScrape = 1;
      const int s2 = m_Record.surface[2], s3 = m_Record.surface[3];
      const bool hard = (s2 >= 1 && s2 <= 16) || (s3 >= 1 && s3 <= 16);
      if (hard && !m_Ghost && m_Record.speed > 15.0f && m_pEffects != nullptr) {
        m_pEffects->SetSparkValue((m_Record.groundHeight[2] + m_Record.groundHeight[3]) * 0.5f);
        m_pEffects->SetSparks(1);
      }
      break;
    }
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: {
      const int impact = p[0];
      const int b = p[1];
      const int c = p[2];
      // mend: a direction byte above 8 (the server writes 0-8) keeps the previous
      // contact's direction; on the record's first contact it takes direction byte 0.
      if (b <= 8) {
        m_DirectionCode = kDirections[b].code;
        m_KnockAngle = kDirections[b].angle;
      } else if (firstContact) {
        m_DirectionCode = kDirections[0].code;
        m_KnockAngle = kDirections[0].angle;
      }
      firstContact = false;
      if (code <= 7) {
        int other = 0;
        if (code == 5 && m_pClient != nullptr) {
          const cl_Car* car = m_pClient->CarInSlot(c);
          other = car != nullptr ? car->SoundId() : 0;
        }
        ReportContact(code - 2, m_DirectionCode, impact, other);
        if (m_pClient != nullptr) m_pClient->CommentaryCollision(this, code == 5 ? 1 : 2);
        if (impact >= 2) m_Knock = 1;
      } else {
        ReportContact(code == 8 ? 1 : 2, m_DirectionCode, impact, c);
        if (code == 9 && m_pClient != nullptr) m_pClient->CommentaryCollision(this, 0);
        m_Knock = 1;
      }
      break;
    }
    case 17:
      m_EngineRunning = 0;
      m_SoundFlags |= kSoundStall;
      if (g_Region == 2 && (g_Options.skillLevel == 2 || g_Options.skillLevel == 3)) m_Damaged = 1;
      break;
    case 18:
      m_SoundFlags |= kSoundStarter;
      break;
    case 19:
      m_EngineRunning = 1;
      m_SoundFlags |= kSoundStarted;
      break;
    case 20:
      m_EngineRunning = 0;
      m_SoundFlags |= kSoundOutOfFuel;
      break;
    case 21:
      m_Damaged = 1;
      m_DamageFlags[0] = m_DamageFlags[1] = 1;
      ReportDamage(0);
      break;
    case 22:
      m_Damaged = 1;
      m_DamageFlags[2] = m_DamageFlags[3] = 1;
      ReportDamage(1);
      break;
    case 23:
    case 24:
      m_SoundFlags |= code == 23 ? kSoundEvent23 : kSoundEngineFailure;
      if (code == 24) m_EngineRunning = 0;
      OnOilLeak();
      m_Damaged = 1;
      break;
    case 25:
      m_Damaged = 1;
      break;
    case 26:
    case 27:
    case 28:
    case 29:
      m_Damaged = 1;
      m_DamageFlags[4 + code - 26] = 1;
      break;
    case 30:
    case 31:
    case 32:
    case 33:
      m_Damaged = 1;
      m_DamageFlags[8 + code - 30] = 1;
      ReportDamage(2 + code - 30);
      break;
    case 34:
      SetShown(1);
      break;
    case 35:
      SetShown(0);
      break;
    default:
      break;
  }
}
