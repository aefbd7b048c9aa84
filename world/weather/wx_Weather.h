// The weather controller: the one object that owns the weather of a race session.
// Here: the track wetness and the sun, which the scene lighting reads.
#pragma once

class sky_Sun;

class wx_Weather {
 public:
  // The singleton; the first call allocates it and runs the constructor.
  static wx_Weather* Get();
  // Destroys the singleton and clears the pointer; a call without one only clears it.
  static void Destroy();
  // host: forgets the previous machine's weather (it lay in that machine's console
  // memory: dropped, not freed). On the render start-up list.
  static void ForgetMachine();

  // The track wetness, 0 dry to 1 wet.
  float GetWetness() const { return m_Wetness; }
  // The sun's light direction (four floats), through the sun.
  const float* GetSunDirection() const;
  sky_Sun* GetSun() const { return m_pSun; }

  // The wetness as the wetness update keeps it (its own update arrives with the
  // weather timeline); kept in [0, 1].
  void SetWetness(float wetness);

 private:
  wx_Weather();
  ~wx_Weather();

  float m_Wetness;
  sky_Sun* m_pSun;
};
