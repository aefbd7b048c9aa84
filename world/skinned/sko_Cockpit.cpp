/*
 * Draws the local driver's in-car view (arms, cockpit shell, steering wheel and the helmet seen
 * from inside) and the helmets of other nearby cars, with the most recently constructed instance
 * reached through Get. The constructor loads two helmet models and, unless in helmet mode, the
 * arms and cockpit, recording each texture's slot. SetDriver then reloads the team's arm textures,
 * steering wheel and the driver's helmet textures into those slots. Each frame DrawCar routes a
 * player's car through SetSteering and DrawInCar, and other close cars through DrawHelmet.
 * UpdateHead derives the head point and model matrices from the car body and the per-car sway
 * values, which Draw then renders.
 */
#include "world/skinned/sko_Cockpit.h"

#include "core/maths/crt_Random.h"
#include "core/system/SessionSettings.h"
#include "render/mesh/CMesh.h"
#include "render/model/Model.h"
#include "render/scene/scn_Scene.h"
#include "render/texture/Texture.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureCache.h"
#include "render/texture/gfx_TextureRecord.h"
#include "world/skinned/sko_Client.h"
#include "world/skinned/sko_Names.h"
#include "world/skinned/sko_Timer.h"

namespace {

// Set by the constructor and cleared by the destructor only if it still points at that instance.
sko_Cockpit* s_pCockpit = nullptr;
// Non-zero: the second helmet model with its own scale and head offset. Nothing sets it.
int s_HelmetVariant = 0;
// Reseeds crt rand before each steering jitter draw and stores the draw, so the jitter follows its
// own chain whatever other rand users do between calls.
std::uint32_t s_SteeringSeed = 0;

constexpr float kHalfPi = 1.5707964f;
constexpr float kPitchGain = 0.075f;
constexpr float kModelScale = 0.014285717f;  // 1/70
constexpr float kDegrees = 0.017453294f;
// Per-set-up steering centre offsets in degrees; SteeringOffset converts them to radians.
constexpr float kSteeringOffsets[12] = {0.0f, 0.25f, 0.85f, 0.2f, 0.2f, 0.0f, 0.2f, 0.15f, 0.8f, 0.0f, 0.25f, 0.0f};

int SlotOf(const gfx_Texture* t) {
  // Gives the slot a loaded texture went into, so later loads of other drivers' or teams' textures
  // can reuse it; -1 when the texture or its record is missing.
  return t != nullptr && t->GetRecord() != nullptr ? t->GetRecord()->slot : -1;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// The sway's random damping: a draw of (rand & 15) - 12 above 0 shrinks the value.
float Damp(float v) {
  // rand & 15 is 0 to 15, so r is positive only for 13, 14 and 15, about three draws in sixteen,
  // shrinking the value by 5, 10 or 15 percent.
  const int r = (crt::rand() & 15) - 12;
  if (r > 0) v *= 1.0f - static_cast<float>(r) * 0.05f;
  return v;
}

// w is 0, so the row acts as a direction such as one of the body's axes.
Vec4 Row(const Matrix44& m, int r) { return Vec4{m.m[r][0], m.m[r][1], m.m[r][2], 0.0f}; }

// Only the translation row moves; the rotation rows are untouched.
void AddScaled(Matrix44& m, const Vec4& axis, float s) {
  m.m[3][0] += axis.x * s;
  m.m[3][1] += axis.y * s;
  m.m[3][2] += axis.z * s;
}

}  // namespace

sko_Cockpit* sko_Cockpit::Get() { return s_pCockpit; }

sko_Cockpit::sko_Cockpit(sko_Client* client, int helmetMode)
    : scn_Renderable(LAYER_COCKPIT), scn_SceneObject(LAYER_COCKPIT), m_pClient(client), m_HelmetMode(helmetMode) {
  s_pCockpit = this;
  m_CullBox.SetSize(0.5f);
  // g_ModelLoadScale is global state read when models load. It is set again before the cockpit
  // load because LoadArms and LoadHelmets also set it.
  g_ModelLoadScale = kModelScale;
  LoadHelmets();
  if (!m_HelmetMode) {
    LoadArms();
    g_ModelLoadScale = kModelScale;
    m_pCockpit = new sko_Model("cockpit");
  }
}

sko_Cockpit::~sko_Cockpit() {
  delete m_pOutsideHelmet;
  delete m_pInsideHelmet;
  delete m_pArms;
  delete m_pCockpit;
  delete m_pSteeringWheel;
  if (s_pCockpit == this) s_pCockpit = nullptr;
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  for (auto& set : m_pHelmetTextures) {
    for (gfx_Texture*& t : set) {
      if (t != nullptr) cache->ReleaseRef(&t);
    }
  }
  for (gfx_Texture*& t : m_pArmTextures) {
    if (t != nullptr) cache->ReleaseRef(&t);
  }
}

void sko_Cockpit::LoadHelmets() {
  g_ModelLoadScale = s_HelmetVariant ? 0.0475f : 0.027142862f;
  const char* model = s_HelmetVariant ? "helmet2" : "helmet";
  // The global mesh flags are saved and restored, so later loads elsewhere keep their settings.
  // Both helmet models load with negated normals, and the outside one loads with sharing by name
  // off.
  const s32 negate = g_MeshNegateNormals, share = g_MeshShareByName;
  g_MeshNegateNormals = 1;
  m_pInsideHelmet = new sko_Model(model, 1, 0);
  m_pInsideHelmet->SetNodeTexture("obj1_1", 0, nullptr);
  m_pInsideHelmet->FreeLoadData();
  // Mip skip applies to every texture loaded until it is reset to 0 at the end.
  Texture_SetMipSkip(2);
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  char name[128];
  // Driver 0's three textures load first without a fixed slot and define m_HelmetSlots; every
  // other driver's set then loads into those slots.
  for (int i : {1, 0, 2}) {
    sko_Names::HelmetTexture(name, sizeof name, 0, i);
    m_pHelmetTextures[0][i] = cache->Load(name, -1);
    m_HelmetSlots[i] = SlotOf(m_pHelmetTextures[0][i]);
  }
  g_MeshShareByName = 0;
  m_pOutsideHelmet = new sko_Model(model);
  g_MeshNegateNormals = negate;
  for (int id = 1; id < kDriverIds; ++id) {
    for (int i = 0; i < 3; ++i) {
      sko_Names::HelmetTexture(name, sizeof name, id, i);
      m_pHelmetTextures[id][i] = cache->Load(name, m_HelmetSlots[i]);
    }
  }
  Texture_SetMipSkip(0);
  g_MeshShareByName = share;
}

void sko_Cockpit::LoadArms() {
  g_ModelLoadScale = kModelScale;
  char folder[64];
  std::snprintf(folder, sizeof folder, "%s\\", sko_Names::TeamFolder(sko_Names::kModelTeam));
  Mesh_SetTextureFolder(folder);
  m_pArms = new sko_Model("driver");
  Mesh_SetTextureFolder(nullptr);
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  char name[128];
  for (int i = 0; i < 4; ++i) {
    sko_Names::ArmTexture(name, sizeof name, 1, i);
    gfx_Texture* t = cache->Load(name, -1);
    m_ArmSlots[i] = SlotOf(t);
    // Only the slot is kept: team 1's arm textures are released at once, and SetDriver loads the
    // chosen team's textures into the same slots.
    if (t != nullptr) cache->ReleaseRef(&t);
  }
}

void sko_Cockpit::SetDriver(int team, int driverId, sko_Car* car) {
  // In game type 0 nothing changes, so m_pCar keeps its earlier value and DrawInCar skips the
  // in-car path if none was ever set.
  if (m_pClient != nullptr && m_pClient->SkoGameType() == 0) return;
  // mend: the team and driver id indexed the texture and model tables unchecked; values
  // outside 0-11 and 0-31 take slot 1 and driver 0.
  if (team < 0 || team >= sko_Names::kTeamSlots) team = 1;
  if (driverId < 0 || driverId >= kDriverIds) driverId = 0;
  m_pCar = car;
  m_Team = team;
  m_DriverId = driverId;
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  char name[128];
  if (!m_HelmetMode) {
    for (int i = 0; i < 4; ++i) {
      // Each reference is released before its slot is reloaded, so repeated calls don't pile up
      // references.
      if (m_pArmTextures[i] != nullptr) cache->ReleaseRef(&m_pArmTextures[i]);
      sko_Names::ArmTexture(name, sizeof name, team, i);
      m_pArmTextures[i] = cache->Load(name, m_ArmSlots[i]);
    }
    // The previous team's wheel is replaced, with negated normals set only for this load.
    delete m_pSteeringWheel;
    const s32 negate = g_MeshNegateNormals;
    g_MeshNegateNormals = 1;
    g_ModelLoadScale = kModelScale;
    sko_Names::SteeringWheelModel(name, sizeof name, team);
    m_pSteeringWheel = new sko_Model(name);
    g_MeshNegateNormals = negate;
  }
  for (int i = 0; i < 3; ++i) {
    // Only this driver's entry is reloaded; the other drivers keep the sets from LoadHelmets.
    gfx_Texture*& t = m_pHelmetTextures[driverId][i];
    if (t != nullptr) cache->ReleaseRef(&t);
    sko_Names::HelmetTexture(name, sizeof name, driverId, i);
    t = cache->Load(name, m_HelmetSlots[i]);
  }
}

// Maps [-pi/2, pi/2] onto frames 0 to 39: 0.63661975 is 2/pi, so -pi/2 gives 0, 0 gives 19.5 and
// pi/2 gives 39.
float sko_Cockpit::SteeringFrame(float angle) { return (angle * 0.63661975f + 1.0f) * 19.5f; }

float sko_Cockpit::SteeringOffset(int index) {
  // mend: the set-up's index chose its entry unchecked; an index outside the table
  // gives no offset.
  if (index < 0 || index >= 12) return 0.0f;
  return kSteeringOffsets[index] * kDegrees;
}

void sko_Cockpit::SetSteering(float target, float speed) {
  if (m_HelmetMode || (m_pClient != nullptr && m_pClient->SkoPaused())) return;
  // The stored angle carries the offset of the frame before, and steers on from there.
  float angle = m_SteeringAngle;
  const float offset = m_pCar != nullptr ? SteeringOffset(m_pCar->SkoSteeringOffsetIndex()) : 0.0f;
  // Above 20, a quarter of draws (r in 385 to 639) scale the angle by a speed-weighted jitter. At
  // speed 70 and r 612 the factor is 1 + 50 x 100 x 0.00008 = 1.4.
  if (speed > 20.0f) {
    crt::srand(s_SteeringSeed);
    const int r = crt::rand() & 1023;
    s_SteeringSeed = static_cast<std::uint32_t>(r);
    if (r > 384 && r < 640) angle *= 1.0f + (speed - 20.0f) * static_cast<float>(r - 512) * 0.00008f;
  }
  // Eases a tenth of the way toward the target, then clamps to a quarter turn before the offset is
  // added, so the offset itself is never clamped away.
  angle += (target - angle) * 0.1f;
  angle = Clamp(angle, -kHalfPi, kHalfPi);
  angle += offset;
  m_SteeringAngle = angle;
  // One frame poses both the arms and the wheel, so the hands and the rim stay matched.
  m_LastFrame = SteeringFrame(angle);
  if (m_pArms != nullptr) m_pArms->Pose(0, m_LastFrame);
  if (m_pSteeringWheel != nullptr) m_pSteeringWheel->Pose(0, m_LastFrame);
}

// The head point lies 0.75 along the body's Z row and 0.5 along its Y row from the body position;
// culling tests this point.
Vec4 sko_Cockpit::HeadOf(const Matrix44& m) {
  const Vec4 y = Row(m, 1), z = Row(m, 2);
  return Vec4{m.m[3][0] + 0.75f * z.x + 0.5f * y.x, m.m[3][1] + 0.75f * z.y + 0.5f * y.y,
              m.m[3][2] + 0.75f * z.z + 0.5f * y.z, 1.0f};
}

float sko_Cockpit::StepRoll(float roll, float lateral) {
  // Roll keeps three quarters of its value and shifts against the lateral value, then is damped
  // and held within kRollLimit.
  roll = roll * 0.75f - lateral * 0.002f;
  roll = Damp(roll);
  return Clamp(roll, -kRollLimit, kRollLimit);
}

void sko_Cockpit::UpdateHead(sko_Car* car) {
  const bool paused = m_pClient != nullptr && m_pClient->SkoPaused();
  float& yaw = car->SkoSway(sko_Car::kYaw);
  // Yaw eases a tenth of the way toward a quarter of the steering, and holds while paused.
  if (!paused) yaw += (car->SkoSteering() * 0.25f - yaw) * 0.1f;
  const Matrix44& m = car->SkoBodyMatrix();
  m_Head = HeadOf(m);
  const Vec4 y = Row(m, 1), z = Row(m, 2);
  Matrix44 b = m;
  // The base matrix is the body moved along its Z axis by the cockpit shift. The arms, cockpit and
  // wheel use it without the head's rotations.
  AddScaled(b, z, car->SkoCockpitShift());
  if (m_pInsideHelmet != nullptr) {
    float& pitch = car->SkoSway(sko_Car::kPitch);
    float& roll = car->SkoSway(sko_Car::kRoll);
    if (!paused) {
      const Vec4 v = car->SkoVelocity();
      Vec4& previous = car->SkoPreviousVelocity();
      // The velocity change since the last cockpit update. Updating previous here makes the next
      // call measure from now.
      const Vec4 dv{v.x - previous.x, v.y - previous.y, v.z - previous.z, v.w - previous.w};
      previous = v;
      const float a = Vec4::Dot(Vec4{z.x, z.y, z.z, m.m[2][3]}, dv);
      // Pitch keeps 95 percent of its value, subtracts kPitchGain times the Z component of the
      // velocity change, then is damped and clamped.
      pitch = pitch * 0.95f - a * kPitchGain;
      pitch = Damp(pitch);
      pitch = Clamp(pitch, kPitchMin, kPitchMax);
      roll = StepRoll(roll, car->SkoLateral());
    }
    // Yaw, roll and pitch are pre-multiplied in that order. The offsets then move the head 0.38
    // along the body's Y and 0.55 along its Z, not along the rotated axes.
    Matrix44 h = b, r;
    Matrix44::RotationY(r, yaw);
    Matrix44::PreMultiply(h, r);
    Matrix44::RotationZ(r, roll);
    Matrix44::PreMultiply(h, r);
    Matrix44::RotationX(r, pitch);
    Matrix44::PreMultiply(h, r);
    AddScaled(h, y, 0.38f);
    AddScaled(h, z, 0.55f);
    if (s_HelmetVariant) {
      AddScaled(h, y, -0.05f);
      AddScaled(h, z, 0.2f);
    }
    m_pInsideHelmet->SetMatrix(h);
  }
  for (sko_Model* model : {m_pArms, m_pCockpit, m_pSteeringWheel}) {
    if (model != nullptr) model->SetMatrix(b);
  }
}

void sko_Cockpit::BindHelmetTextures(int driverId) {
  // Out-of-range ids fall back to driver 0's set.
  if (driverId < 0 || driverId >= kDriverIds) driverId = 0;
  for (const gfx_Texture* t : m_pHelmetTextures[driverId]) sko_MakeResident(t);
}

void sko_Cockpit::BindArmTextures() {
  for (const gfx_Texture* t : m_pArmTextures) sko_MakeResident(t);
}

void sko_Cockpit::DrawInCar(sko_Car* car) {
  // With a driver set, the set car is drawn rather than the one passed in; the passed car is used
  // only in helmet mode.
  if (m_pCar != nullptr) {
    UpdateHead(m_pCar);
    if (!m_pCar->SkoShown()) return;
    const int pass = m_CullBox.Test(m_Head);
    // Cull result 2 skips drawing; any other result is passed on as the draw pass.
    if (pass == 2) return;
    sko_SetRenderState();
    BindHelmetTextures(m_DriverId);
    if (m_pInsideHelmet != nullptr)
      m_pInsideHelmet->UpdateAndDrawTwoPass(pass, m_pCar->SkoBrightness(), m_pCar->SkoSecondPass(0),
                                            -m_pCar->SkoSecondPass(1));
  } else if (m_HelmetMode && car != nullptr) {
    DrawHelmet(car);
  }
}

void sko_Cockpit::DrawHelmet(sko_Car* car) {
  if (car == nullptr) return;
  sko_SetRenderState();
  const Matrix44& m = car->SkoBodyMatrix();
  const Vec4 head = HeadOf(m);
  const Vec4 y = Row(m, 1), z = Row(m, 2);
  Matrix44 b = m;
  const int team = car->SkoTeamNumber();
  // Teams 2 and 6 set the helmet 0.12 further along Z, and team 9 sets it 0.12 back.
  if (team == 2 || team == 6) AddScaled(b, z, 0.12f);
  if (team == 9) AddScaled(b, z, -0.12f);
  float& roll = car->SkoSway(sko_Car::kRoll);
  // Roll advances here even while the client is paused, unlike in UpdateHead.
  roll = StepRoll(roll, car->SkoLateral());
  Matrix44 h = b, r;
  Matrix44::RotationZ(r, roll);
  Matrix44::PreMultiply(h, r);
  AddScaled(h, y, 0.38f);
  AddScaled(h, z, 0.55f);
  if (m_pOutsideHelmet == nullptr) return;
  m_pOutsideHelmet->SetMatrix(h);
  const int pass = m_CullBox.Test(head);
  if (pass == 2) return;
  BindHelmetTextures(car->SkoDriverId());
  // Drawn 32 brighter than the car, as the in-car models are in Draw.
  m_pOutsideHelmet->UpdateAndDraw(pass, car->SkoBrightness() + 32);
  ++m_HelmetsDrawn;
}

void sko_Cockpit::DrawCar(sko_Car* car) {
  if (car == nullptr || car->SkoGhost()) return;
  // A car with a local player is drawn from inside, with the length of its velocity as the
  // steering speed.
  if (car->SkoPlayerIndex() >= 0) {
    SetSteering(car->SkoSteering(), Float_Sqrt(Vec4::Dot(car->SkoVelocity(), car->SkoVelocity())));
    DrawInCar(car);
  } else if (car->SkoCameraDistance() < g_HelmetDrawThreshold && car->SkoShown()) {
    // mend: the helmet distance was a fixed 50, so the split screen's lower distance
    // (set while it draws) was never read; the cameras' distance is.
    DrawHelmet(car);
  }
}

void sko_Cockpit::Update() {
  if (m_HelmetMode) return;
  // Skinning updates only while the car is shown, matching Draw's early return.
  if (m_pCar != nullptr && m_pCar->SkoShown() && m_pArms != nullptr) m_pArms->UpdateSkin();
}

void sko_Cockpit::Draw() {
  if (m_pCar == nullptr || m_HelmetMode) return;
  // UpdateHead runs before the shown test, so sway and matrices keep advancing while the car is
  // hidden.
  UpdateHead(m_pCar);
  if (!m_pCar->SkoShown()) return;
  const int pass = m_CullBox.Test(m_Head);
  if (pass == 2) return;
  const int brightness = m_pCar->SkoBrightness() + 32;
  sko_SetRenderState();
  if (m_pArms != nullptr) {
    // The arm textures are bound before the skin draw; the nodes draw after Update with the same
    // pass and brightness.
    BindArmTextures();
    m_pArms->DrawSkin(pass, brightness);
    m_pArms->Update();
    m_pArms->DrawNodes(pass, brightness);
  }
  if (m_pCockpit != nullptr) {
    m_pCockpit->BindTextures();
    m_pCockpit->UpdateAndDraw(pass, brightness);
  }
  if (m_pSteeringWheel != nullptr) {
    m_pSteeringWheel->BindTextures();
    m_pSteeringWheel->UpdateAndDraw(pass, brightness);
  }
}
