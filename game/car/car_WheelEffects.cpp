/*
 * Gives one wheel its particle effects and skid-mark strip. The effects are taken from the
 * particle manager at construction and handed back in the destructor when part_Manager::Made
 * returns a manager. SetTransform moves them with the wheel's matrix each frame.
 */
#include "game/car/car_WheelEffects.h"

#include "game/car/fx_MarkStrip.h"
#include "world/particles/part_Manager.h"

car_WheelEffects::car_WheelEffects(whl_Wheel* wheel, int bigEffects) : m_pWheel(wheel) {
  part_Manager* particles = part_Manager::Get();
  m_pSmoke = particles->SpawnTyreSmoke(0, bigEffects);
  m_pDust = particles->SpawnDustCloud(0, bigEffects);
  m_pGrass = particles->SpawnGrassCloud(0, bigEffects);
  // Gravel spray exists only with big effects, while the smoke, dust and grass take the flag
  // themselves.
  if (bigEffects) m_pGravel = particles->SpawnGravelSpray();
  m_pSparks = particles->SpawnSparks();
  m_pStrip = new fx_MarkStrip;
}

car_WheelEffects::~car_WheelEffects() {
  delete m_pStrip;
  if (part_Manager* particles = part_Manager::Made()) {
    particles->RemoveSparks(&m_pSparks);
    particles->RemoveGravelSpray(&m_pGravel);
    particles->RemoveGrassCloud(&m_pGrass);
    particles->RemoveDustCloud(&m_pDust);
    particles->RemoveTyreSmoke(&m_pSmoke);
  }
}

void car_WheelEffects::SetTransform(const Matrix44& matrix) {
  if (m_pSmoke != nullptr) m_pSmoke->SetTransform(matrix);
  if (m_pDust != nullptr) m_pDust->SetTransform(matrix);
  if (m_pGrass != nullptr) m_pGrass->SetTransform(matrix);
  // The hub sparks fly from the wheel's centre.
  if (m_pSparks != nullptr) m_pSparks->SetTransform(matrix, Vec4{0.0f, 0.0f, 0.0f, 1.0f}, matrix.m[3][1]);
}
