#include "game/car/car_WheelEffects.h"

#include "game/car/fx_MarkStrip.h"
#include "world/particles/part_Manager.h"

car_WheelEffects::car_WheelEffects(whl_Wheel* wheel, int bigEffects) : m_pWheel(wheel) {
  part_Manager* particles = part_Manager::Get();
  m_pSmoke = particles->SpawnTyreSmoke(0, bigEffects);
  m_pDust = particles->SpawnDustCloud(0, bigEffects);
  m_pGrass = particles->SpawnGrassCloud(0, bigEffects);
  if (bigEffects) m_pGravel = particles->SpawnGravelSpray();
  m_pSparks = particles->SpawnSparks();
  m_pStrip = new fx_MarkStrip;
}

car_WheelEffects::~car_WheelEffects() {
  delete m_pStrip;
  if (part_Manager* particles = part_Manager::Made()) {
    particles->Remove(m_pSparks);
    particles->Remove(m_pGravel);
    particles->Remove(m_pGrass);
    particles->Remove(m_pDust);
    particles->Remove(m_pSmoke);
  }
}

void car_WheelEffects::SetTransform(const Matrix44& matrix) {
  const Vec4 none{0.0f, 0.0f, 0.0f, 1.0f};
  if (m_pSmoke != nullptr) m_pSmoke->SetTransform(matrix, none);
  if (m_pDust != nullptr) m_pDust->SetTransform(matrix, none);
  if (m_pGrass != nullptr) m_pGrass->SetTransform(matrix, none);
  if (m_pSparks != nullptr) m_pSparks->SetTransform(matrix, none);
}
