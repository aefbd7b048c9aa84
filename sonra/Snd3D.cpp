/*
 * Works out how one sound source is heard by a single stored listener. Snd3D_SetListener copies
 * the listener record into file state, and each later Snd3D_Compute reads it, so the listener must
 * be set before its sources are computed. Compute makes the source's velocity and position
 * relative to the listener and writes them, with distance and speeds, back into the same record.
 * It drops sources that are too far or too fast, then derives a Doppler pitch, a distance gain
 * from a table, and a left/right split from the source's azimuth in the listener's frame.
 */
#include "sonra/Snd3D.h"

#include <cstdlib>

#include "sonra/SndMath.h"

namespace {

Snd3DListener g_Listener = {};

// Gain in 4096ths at every 10 units of distance. Sources at 420 or more are cut first, so k =
// distance / 10 is at most 41 and Lerp reads no further than entry 42.
constexpr std::int32_t kDistanceGain[43] = {4096, 3760, 3520, 3080, 2640, 2400, 2100, 1800, 1500, 1350, 1300,
                                            1250, 1200, 1180, 1150, 1100, 1050, 1000, 950,  900,  900,  890,
                                            880,  870,  860,  850,  800,  700,  650,  600,  500,  400,  300,
                                            200,  100,  80,   70,   60,   50,   40,   20,   10,   0};
// Ear gains indexed by the azimuth's sine in 256ths. The near ear rises toward 4096 as the source
// moves to the side, and the far ear falls to 800. The front or behind pair is chosen by the sign
// of the local z.
constexpr std::int32_t kNearFront[17] = {2800, 2900, 3000, 3200, 3250, 3280, 3300, 3340, 3400,
                                         3500, 3600, 3700, 3750, 3800, 3896, 3996, 4096};
constexpr std::int32_t kFarFront[17] = {2800, 2900, 2800, 2700, 2600, 2500, 2400, 2300, 2200,
                                        2100, 2000, 1800, 1500, 1200, 800,  800,  800};
constexpr std::int32_t kNearBehind[17] = {3000, 3100, 3200, 3400, 3450, 3480, 3500, 3540, 3600,
                                          3700, 3800, 3900, 3950, 4000, 4096, 4096, 4096};
constexpr std::int32_t kFarBehind[17] = {3000, 3100, 3000, 2900, 2800, 2700, 2600, 2500, 2400,
                                         2300, 2200, 2000, 1700, 1400, 800,  800,  800};

// Truncating linear step from table[k] toward table[k + 1] by fraction / span. For distance 25: k
// = 2, 3520 + (3080 - 3520) * 5 / 10 = 3300.
std::int64_t Lerp(const std::int32_t* table, int k, std::int64_t fraction, std::int64_t span) {
  return table[k] + (table[k + 1] - table[k]) * fraction / span;
}

}  // namespace

void Snd3D_SetListener(const Snd3DListener& listener) { g_Listener = listener; }

int Snd3D_Compute(Snd3DSource* s) {
  std::int32_t velocity[3];
  std::int32_t position[3];
  std::int32_t ownVelocity[3];
  for (int i = 0; i < 3; ++i) {
    ownVelocity[i] = s->w[i];
    velocity[i] = s->w[i] - g_Listener.w[i];
    position[i] = s->w[4 + i] - g_Listener.w[4 + i];
  }
  // Squares in 64 bits: far cars' squared distances pass 32 bits.
  std::int64_t distance = SndMath_Sqrt(SndMath_Dot3(position, position));
  // A source sitting on the listener still gets distance 1, so word 10 is at least 1 and the pitch
  // numerator is never 0.
  if (distance < 1) distance = 1;
  const std::int64_t speedSquared = SndMath_Dot3(velocity, velocity);
  // The input position words are overwritten here, which is why they were copied into locals
  // first. Word 7, the unused fourth position word, now holds the relative x.
  for (int i = 0; i < 3; ++i) {
    s->w[4 + i] = velocity[i];
    s->w[7 + i] = position[i];
  }
  s->w[10] = static_cast<std::int32_t>(distance > 0x7FFFFFFF ? 0x7FFFFFFF : distance);
  s->w[11] = static_cast<std::int32_t>(SndMath_Sqrt(SndMath_Dot3(ownVelocity, ownVelocity)));
  s->w[12] = static_cast<std::int32_t>(SndMath_Sqrt(speedSquared));
  // When the source is dropped, words 0-3 keep their input values and only the audible flag is
  // cleared.
  if (distance >= kSnd3DMaxDistance || speedSquared >= kSnd3DMaxSpeedSquared) {
    s->w[14] = 0;
    return 0;
  }
  // mend: a source coming closer fast enough makes the denominator 0 or negative; it is
  // held at 1 (the highest pitch, which the voice caps), so the source stays audible.
  std::int64_t denominator = SndMath_Dot3(position, velocity) + 300 * distance;
  if (denominator < 1) denominator = 1;
  // This equals 1024 / (1 + radial speed / 300). A source receding at radial speed 30 has dot = 30
  // * distance, so the pitch is 1024 * 300 / 330 = 930; approaching at 30 it is 1137.
  const std::int64_t pitch = 1024 * 300 * distance / denominator;
  s->w[0] = static_cast<std::int32_t>(pitch > 0x7FFFFFFF ? 0x7FFFFFFF : pitch);
  const int k = static_cast<int>(distance / 10);
  const std::int64_t gain = Lerp(kDistanceGain, k, distance - 10 * k, 10);
  std::int64_t left = gain;
  std::int64_t right = gain;
  std::int32_t local[3];
  SndMath_RotateInv(g_Listener.w + 8, position, local);
  const std::int64_t x = local[0];
  const std::int64_t z = local[2];
  // Sources within 3 units of the listener's axis keep equal left and right gains. This guard also
  // keeps the square root below from being 0 when x and z are both 0.
  if (std::llabs(x) + std::llabs(z) > 3) {
    // The sine of the angle off the front/back axis, in 4096ths. For x = 3, z = 4: 4096 * 3 / 5 =
    // 2457, giving index 9 and fraction 153. In front, the near gain is 3559 and the far gain is
    // 2041.
    std::int64_t sine = std::llabs(x) * 4096 / SndMath_Sqrt(x * x + z * z);
    if (sine > 4095) sine = 4095;
    const int index = static_cast<int>(sine / 256);
    const std::int64_t fraction = sine - 256 * index;
    const std::int64_t nearGain = Lerp(z >= 0 ? kNearFront : kNearBehind, index, fraction, 256);
    const std::int64_t farGain = Lerp(z >= 0 ? kFarFront : kFarBehind, index, fraction, 256);
    // A source with positive local x is nearer the right ear, and a negative x is nearer the left.
    if (x >= 0) {
      right = gain * nearGain / 4096;
      left = gain * farGain / 4096;
    } else {
      left = gain * nearGain / 4096;
      right = gain * farGain / 4096;
    }
  }
  s->w[1] = static_cast<std::int32_t>(gain);
  s->w[2] = static_cast<std::int32_t>(left);
  s->w[3] = static_cast<std::int32_t>(right);
  s->w[14] = 1;
  return 1;
}
