#include "world/particles/part_Manager.h"

#include <algorithm>

namespace {

part_Manager* s_pManager = nullptr;

}  // namespace

part_Manager* part_Manager::Get() {
  if (s_pManager == nullptr) s_pManager = new part_Manager;
  return s_pManager;
}

part_Manager* part_Manager::Made() { return s_pManager; }

void part_Manager::Destroy() {
  delete s_pManager;
  s_pManager = nullptr;
}

void part_Manager::ForgetMachine() { s_pManager = nullptr; }

part_Manager::~part_Manager() {
  for (part_Effect* e : m_Effects) delete e;
}

part_TyreSmoke* part_Manager::SpawnTyreSmoke(int kind, int) {
  part_TyreSmoke* e = Keep(new part_TyreSmoke);
  e->SetKind(kind);
  return e;
}

part_GroundCloud* part_Manager::SpawnDustCloud(int kind, int) {
  part_GroundCloud* e = Keep(new part_GroundCloud);
  e->SetKind(kind);
  return e;
}

part_GroundCloud* part_Manager::SpawnGrassCloud(int kind, int) {
  part_GroundCloud* e = Keep(new part_GroundCloud);
  e->SetKind(kind);
  return e;
}

part_GravelSpray* part_Manager::SpawnGravelSpray() { return Keep(new part_GravelSpray); }
part_Sparks* part_Manager::SpawnSparks() { return Keep(new part_Sparks); }
part_ExhaustFlame* part_Manager::SpawnExhaustFlame() { return Keep(new part_ExhaustFlame); }
part_WaterSpray* part_Manager::SpawnWaterSpray() { return Keep(new part_WaterSpray); }
part_LightFlare* part_Manager::SpawnLightFlare() { return Keep(new part_LightFlare); }

void part_Manager::Remove(part_Effect* effect) {
  if (effect == nullptr) return;
  auto it = std::find(m_Effects.begin(), m_Effects.end(), effect);
  if (it == m_Effects.end()) return;
  m_Effects.erase(it);
  delete effect;
}

part_OilSmoke* part_Manager::TakeOilSmoke() {
  for (part_OilSmoke& smoke : m_OilSmoke) {
    if (smoke.m_pOwner == nullptr) return &smoke;
  }
  part_OilSmoke* smoke = &m_OilSmoke[m_NextOil];
  m_NextOil = (m_NextOil + 1) % 2;
  return smoke;
}

void part_Manager::ReturnOilSmoke(part_OilSmoke* smoke) {
  if (smoke == nullptr) return;
  smoke->m_pOwner = nullptr;
  smoke->SetActive(0);
}

void part_Manager::ResetAll() {
  for (part_Effect* e : m_Effects) e->SetActive(0);
  for (part_OilSmoke& smoke : m_OilSmoke) smoke.SetActive(0);
}
