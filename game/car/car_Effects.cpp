/*
 * Owns a non-ghost car's particle effects and its tail-light reflection. The constructor takes
 * sparks, water spray and flare from the particle manager and builds the reflection quad; the
 * exhaust flames come later through RestartExhausts, and the oil smoke only through TakeOilSmoke.
 * Each frame, Update places every effect at the body matrix and works out the flare mode and
 * reflection alpha from the weather, while SetSpeed, SetZone and SetRearHardGround feed the
 * spray's on/off test. A ghost holds no effects, so nearly every method returns at once for it.
 */
#include "game/car/car_Effects.h"

#include "game/car/car_Shadow.h"
#include "game/car/cl_Car.h"
#include "world/particles/part_Manager.h"
#include "world/weather/wx_Weather.h"

car_Effects::car_Effects(int ghost) : m_Ghost(ghost) {
  // A ghost takes nothing from the particle manager, so every effect pointer stays null.
  if (m_Ghost) return;
  part_Manager* particles = part_Manager::Get();
  m_pSparks = particles->SpawnSparks();
  m_pWaterSpray = particles->SpawnWaterSpray();
  m_pFlare = particles->SpawnLightFlare();
  // Kind 2 makes a tail-light reflection quad spanning x from -0.75 to 0.75 and z from -1.5 to
  // 0.15 in car space. It has no linked instance until SetReflectionInstance is called.
  m_pReflection = new car_Shadow(Vec4{-0.75f, 0.0f, -1.5f, 1.0f}, Vec4{0.75f, 0.0f, 0.15f, 1.0f}, nullptr, 2);
}

car_Effects::~car_Effects() {
  if (m_Ghost) return;
  ReturnOilSmoke();
  // The particles are handed back only when part_Manager::Made returns a manager; the reflection
  // is deleted either way.
  if (part_Manager* particles = part_Manager::Made()) {
    particles->RemoveExhaustFlame(&m_pExhaust[0]);
    particles->RemoveExhaustFlame(&m_pExhaust[1]);
    particles->RemoveSparks(&m_pSparks);
    particles->RemoveWaterSpray(&m_pWaterSpray);
    particles->RemoveLightFlare(&m_pFlare);
  }
  delete m_pReflection;
}

void car_Effects::RestartExhausts() {
  if (m_Ghost) return;
  part_Manager* particles = part_Manager::Get();
  for (int i = 0; i < 2; ++i) {
    // The held flame is removed before a new one is taken, so a second call replaces the flames
    // rather than adding more.
    particles->RemoveExhaustFlame(&m_pExhaust[i]);
    m_pExhaust[i] = particles->SpawnExhaustFlame();
    m_ExhaustOffset[i] = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  }
}

void car_Effects::SetExhaustOffset(int index, const Vec3& offset) {
  if (m_Ghost || index < 0 || index > 1) return;
  m_ExhaustOffset[index] = Vec4{offset.x, offset.y, offset.z, 1.0f};
}

void car_Effects::SetSparksOffset(const Vec3& offset) {
  if (!m_Ghost) m_SparksOffset = Vec4{offset.x, offset.y, offset.z, 1.0f};
}

void car_Effects::SetSparkValue(float height) {
  if (!m_Ghost) m_SparkHeight = height;
}

void car_Effects::SetSparks(int on) {
  if (!m_Ghost && m_pSparks != nullptr) m_pSparks->SetActive(on);
}

void car_Effects::TriggerExhaust(int on) {
  if (m_Ghost) return;
  for (part_ExhaustFlame* flame : m_pExhaust)
    if (flame != nullptr) flame->SetActive(on);
}

void car_Effects::SetReflectionInstance(LodMeshInstance* body) {
  if (m_pReflection != nullptr) m_pReflection->m_pLinkedInstance = body;
}

void car_Effects::Update(const Matrix44& matrix, int shown, int zone33) {
  if (m_Ghost) return;
  const wx_Weather* weather = wx_Weather::Get();
  // Flare mode is 2 inside zone33, else 1 when the weather is wet, else 0; a car that is not shown
  // always gets 0.
  int mode = zone33 ? 2 : (weather != nullptr && weather->IsWet() ? 1 : 0);
  if (!shown) mode = 0;
  m_Wet = weather != nullptr ? weather->IsTrackWet() : 0;
  m_Shade = weather != nullptr ? weather->GetShade() : 0.0f;
  for (int i = 0; i < 2; ++i)
    if (m_pExhaust[i] != nullptr) m_pExhaust[i]->SetTransform(matrix, m_ExhaustOffset[i]);
  if (m_pOilSmoke != nullptr) m_pOilSmoke->SetTransform(matrix, m_OilOffset);
  if (m_pSparks != nullptr) m_pSparks->SetTransform(matrix, m_SparksOffset, m_SparkHeight);
  if (m_pWaterSpray != nullptr) m_pWaterSpray->SetTransform(matrix, m_SprayOffset);
  if (m_pFlare != nullptr) {
    m_pFlare->SetTransform(matrix, m_FlareOffset);
    m_pFlare->SetMode(mode);
  }
  if (m_pReflection != nullptr && m_pFlare != nullptr) {
    m_pReflection->SetMatrix(matrix, m_FlareOffset);
    // The reflection alpha starts from the flare's alpha: half of it on hard rear ground, an
    // eighth otherwise. That value is divided by 3 and scaled by 1 + 2 × shade. For example, flare
    // alpha 200 on hard ground gives x = 100, and with shade 0.5 the result is 100 / 3 × 2 = 66.
    const int x = m_RearHardGround ? m_pFlare->Alpha() >> 1 : m_pFlare->Alpha() >> 3;
    m_pReflection->SetAlpha(static_cast<int>(static_cast<float>(x) / 3.0f * (1.0f + 2.0f * m_Shade)));
  }
}

void car_Effects::SetSpeed(float v) {
  if (m_pWaterSpray == nullptr) return;
  m_pWaterSpray->SetSpeed(v);
  m_pWaterSpray->SetActive(v >= 5.0f && m_Zone == 0 && m_Wet != 0 && m_RearHardGround != 0 ? 1 : 0);
}

void car_Effects::TakeOilSmoke(cl_Car* car) {
  // A car that already holds smoke keeps it and takes no second one.
  if (m_Ghost || m_pOilSmoke != nullptr) return;
  part_OilSmoke* smoke = part_Manager::Get()->TakeOilSmoke();
  // The manager may hand back smoke still owned by another car. That car is told to drop its
  // pointer, so the two never both hold it.
  if (smoke->m_pOwner != nullptr && smoke->m_pOwner != car) {
    cl_Car* other = static_cast<cl_Car*>(smoke->m_pOwner);
    if (other->Effects() != nullptr) other->Effects()->LoseOilSmoke();
  }
  smoke->m_pOwner = car;
  m_pOilSmoke = smoke;
}

void car_Effects::ReturnOilSmoke() {
  if (m_pOilSmoke == nullptr) return;
  if (part_Manager* particles = part_Manager::Made()) particles->ReturnOilSmoke(m_pOilSmoke);
  // The pointer is cleared even when no manager exists, so later calls and the destructor do
  // nothing.
  m_pOilSmoke = nullptr;
}

void car_Effects::SetShown(int on) {
  if (m_Ghost) return;
  if (m_pReflection != nullptr) m_pReflection->m_Shown = on;
  // Showing the car again does not restore the flare mode here; the next Update sets it.
  if (!on && m_pFlare != nullptr) m_pFlare->SetMode(0);
}
