// The particle manager of the race: hands out the effects the cars place every frame
// (tyre smoke, dust and grass clouds, gravel spray, sparks, exhaust flames, water spray,
// tail-light flares) and keeps two oil-smoke effects that the leaking cars share. It
// owns every effect until it is removed. Made on first use, deleted with the race
// assets.
#pragma once

#include <vector>

#include "world/particles/part_Effects.h"

class part_Manager {
 public:
  static part_Manager* Get();
  static part_Manager* Made();
  static void Destroy();
  // host: forgets the previous machine's manager.
  static void ForgetMachine();

  part_TyreSmoke* SpawnTyreSmoke(int kind, int big);
  part_GroundCloud* SpawnDustCloud(int kind, int big);
  part_GroundCloud* SpawnGrassCloud(int kind, int big);
  part_GravelSpray* SpawnGravelSpray();
  part_Sparks* SpawnSparks();
  part_ExhaustFlame* SpawnExhaustFlame();
  part_WaterSpray* SpawnWaterSpray();
  part_LightFlare* SpawnLightFlare();
  // Removes (and deletes) an effect it handed out; null does nothing.
  void Remove(part_Effect* effect);

  // One of the two oil-smoke effects: a free one, else the one taken longest ago.
  part_OilSmoke* TakeOilSmoke();
  void ReturnOilSmoke(part_OilSmoke* smoke);

  void SetPaused(int paused) { m_Paused = paused; }
  int Paused() const { return m_Paused; }
  // Kills every particle (every effect off).
  void ResetAll();
  int EffectCount() const { return static_cast<int>(m_Effects.size()); }

 private:
  part_Manager() = default;
  ~part_Manager();
  template <class T>
  T* Keep(T* effect) {
    m_Effects.push_back(effect);
    return effect;
  }

  std::vector<part_Effect*> m_Effects;
  part_OilSmoke m_OilSmoke[2];
  int m_NextOil = 0;
  int m_Paused = 0;
};
