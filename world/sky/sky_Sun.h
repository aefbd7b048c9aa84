// The sun: the direction the scene lights lit objects from, and the state of it that
// the weather snapshot carries.
//
// The sun keeps three directions of four floats: the raised direction U that aims the
// glow, the light direction L = -U that lights the scene, and the true direction T that
// places the disc.
#pragma once

class sky_Sun {
 public:
  // The singleton, created on first use (by the weather controller's constructor).
  static sky_Sun* Get();
  // Destroys the singleton; a call without one does nothing.
  static void Destroy();
  // host: forgets the previous machine's sun (it lay in that machine's console memory:
  // dropped, not freed). On the world's start-up list.
  static void ForgetMachine();

  // d = (dx, dy, dz, dw): T = normalise(dx, -dy, dz) with w = dw; U = normalise(dx,
  // -2 dy, dz) with w = dw; L = (-U.x, -U.y, -U.z, 1.0). Normalising scales x, y and z
  // and keeps w.
  void Setup(const float* direction);
  // The light direction L (four floats; x, y and z are used).
  const float* GetDirection() const { return m_Light; }
  // The state the weather snapshot carries: U, T and L, 48 bytes in that order.
  void GetState(float* out) const;
  void SetState(const float* in);

 private:
  sky_Sun();

  // Stored in the order U, L, T.
  float m_Raised[4];
  float m_Light[4];
  float m_True[4];
};
