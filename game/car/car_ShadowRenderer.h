// The renderer of every car shadow and light reflection (car_Shadow): render layer 18,
// with a list per kind (0 body shadows, 1 part and wheel shadows, 2 reflections), three
// textures ("cars\generalshadow.tga" for kind 1, "cars\shadow3alphacol.tga" for kind 0,
// "cars\lightreflect.tga" for kind 2) and two render states (shadow: darkening by the
// source alpha; reflection: additive). Each frame every shadow is laid onto the track
// and the shown, non-black ones are drawn. Made on first use; deleted with the race
// assets.
#pragma once

#include <vector>

#include "render/scene/scn_Renderable.h"
#include "render/scene/scn_SceneObject.h"

class car_Shadow;
class gfx_Texture;

class car_ShadowRenderer : public scn_Renderable, public scn_SceneObject {
 public:
  static constexpr int kLayer = 18;

  static car_ShadowRenderer* Get();
  static car_ShadowRenderer* Made();
  static void Destroy();
  static void ForgetMachine();

  void Add(car_Shadow* shadow);
  void Remove(car_Shadow* shadow);
  // Lays every shadow onto the track, then draws the kinds in the order 1, 0, 2.
  void Draw() override;
  // The frame parity flips once a frame.
  void Update() override { m_Parity ^= 1; }

  const std::vector<car_Shadow*>& List(int kind) const { return m_Lists[kind]; }
  int Parity() const { return m_Parity; }
  // The shadows drawn in the last frame.
  int DrawnCount() const { return m_Drawn; }

 private:
  car_ShadowRenderer();
  ~car_ShadowRenderer() override;
  // One shadow's quad of the current parity, into the render queue.
  void DrawShadow(const car_Shadow& shadow);

  std::vector<car_Shadow*> m_Lists[3];
  int m_Parity = 0;
  int m_Drawn = 0;
  gfx_Texture* m_pTextures[3] = {};  // by kind
  void* m_pShadowState = nullptr;
  void* m_pReflectionState = nullptr;
};
