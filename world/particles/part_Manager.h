// The particle manager of the race: the one owner of every particle effect. It loads
// the particle textures, hands out new effects of each kind and deletes them on
// request, lends its two oil smokes to leaking cars, restarts the particle random
// source every frame from its seed, keeps only the three nearest water sprays emitting,
// pauses or kills every effect at once, and draws all effects once a frame grouped by
// texture and blend state (alpha-blended kinds first, additive last). A renderable and
// a scene object on render layer 22. Made when the race assets load, deleted when they
// are unloaded (every effect still listed goes with it).
#pragma once

#include <algorithm>
#include <vector>

#include "render/scene/scn_Renderable.h"
#include "render/scene/scn_SceneObject.h"
#include "world/particles/part_Effects.h"

class gfx_Texture;

class part_Manager : public scn_Renderable, public scn_SceneObject {
 public:
  static constexpr int kTextureCount = 13;
  // The particle textures by index (11 is listed and never loaded).
  static const char* const kTextureNames[kTextureCount];

  static part_Manager* Get();
  // Null while there is none.
  static part_Manager* Made();
  static void Destroy();
  // host: forgets the previous machine's manager and lens mesh.
  static void ForgetMachine();

  part_GravelSpray* SpawnGravelSpray();
  part_GroundCloud* SpawnGrassCloud(int kind, int big);
  part_GroundCloud* SpawnDustCloud(int kind, int big);
  part_ExhaustFlame* SpawnExhaustFlame();
  part_Bubbles* SpawnBubbles(int preset);
  part_Sparks* SpawnSparks();
  part_TyreSmoke* SpawnTyreSmoke(int kind, int big);
  part_WaterSpray* SpawnWaterSpray();
  part_LightFlare* SpawnLightFlare();
  part_Flare* SpawnFlare();

  // Each finds the caller's effect in its list, deletes it and nulls the caller's
  // pointer; an effect that is not in the list changes nothing (pointer kept).
  void RemoveGravelSpray(part_GravelSpray** effect) { Remove(m_Gravel, effect); }
  void RemoveGrassCloud(part_GroundCloud** effect) { Remove(m_Grass, effect); }
  void RemoveDustCloud(part_GroundCloud** effect) { Remove(m_Dust, effect); }
  void RemoveExhaustFlame(part_ExhaustFlame** effect) { Remove(m_Flames, effect); }
  void RemoveBubbles(part_Bubbles** effect) { Remove(m_Bubbles, effect); }
  void RemoveSparks(part_Sparks** effect) { Remove(m_Sparks, effect); }
  void RemoveTyreSmoke(part_TyreSmoke** effect) { Remove(m_Smoke, effect); }
  void RemoveWaterSpray(part_WaterSpray** effect) { Remove(m_Sprays, effect); }
  void RemoveLightFlare(part_LightFlare** effect) { Remove(m_LightFlares, effect); }
  void RemoveFlare(part_Flare** effect) { Remove(m_Flares, effect); }
  // True while the flare is one of this manager's (not yet removed).
  bool HasFlare(const part_Flare* flare) const {
    return std::find(m_Flares.begin(), m_Flares.end(), flare) != m_Flares.end();
  }

  // The first free oil smoke (to taken slot 1, else 2); with both out, the one in taken
  // slot 1 again. Restarted (age 0, on, emitting).
  part_OilSmoke* TakeOilSmoke();
  // Back to free slot 1 (from taken slot 1) or 2; off and its particles dead.
  void ReturnOilSmoke(part_OilSmoke* smoke);

  // Every particle effect's system (and flash flare) paused or running; light flares
  // go on.
  void SetPaused(int paused);
  int Paused() const { return m_Paused; }
  // Kills every particle; flash flares stop. Light flares are untouched.
  void ResetAll();

  void Update() override;
  void Draw() override;

  float Seed() const { return m_Seed; }
  void SetSeed(float seed) { m_Seed = seed; }
  part_OilSmoke* TakenOilSmoke(int slot) const { return m_TakenOil[slot]; }
  part_OilSmoke* FreeOilSmoke(int slot) const { return m_FreeOil[slot]; }
  const std::vector<part_WaterSpray*>& WaterSprays() const { return m_Sprays; }
  const std::vector<part_TyreSmoke*>& TyreSmokes() const { return m_Smoke; }
  // Every listed effect (both oil smokes not counted).
  int EffectCount() const;
  // The texture selections of the last Draw (one per kind that had live particles).
  int TextureSelections() const { return m_TextureSelections; }

 private:
  part_Manager();
  ~part_Manager() override;

  template <class T>
  void Remove(std::vector<T*>& list, T** effect) {
    if (effect == nullptr || *effect == nullptr) return;
    auto it = std::find(list.begin(), list.end(), *effect);
    if (it == list.end()) return;
    list.erase(it);
    delete *effect;
    *effect = nullptr;
  }
  // The list's texture before its first effect with live particles, then each of those
  // effects' systems.
  template <class T>
  void DrawList(const std::vector<T*>& list, gfx_Texture* texture);
  void SelectTexture(gfx_Texture* texture);

  void* m_pAlphaState = nullptr;
  void* m_pAdditiveState = nullptr;
  gfx_Texture* m_pTextures[kTextureCount] = {};
  float m_Seed = 1.0f;
  part_OilSmoke* m_FreeOil[2] = {};
  part_OilSmoke* m_TakenOil[2] = {};
  std::vector<part_TyreSmoke*> m_Smoke;
  std::vector<part_GroundCloud*> m_Grass;
  std::vector<part_GroundCloud*> m_Dust;
  std::vector<part_GravelSpray*> m_Gravel;
  std::vector<part_WaterSpray*> m_Sprays;
  std::vector<part_Bubbles*> m_Bubbles;
  std::vector<part_LightFlare*> m_LightFlares;
  std::vector<part_ExhaustFlame*> m_Flames;
  std::vector<part_Sparks*> m_Sparks;
  std::vector<part_Flare*> m_Flares;
  s32 m_Paused = 0;
  int m_TextureSelections = 0;
};
