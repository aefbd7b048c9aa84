#include "sonra/engine/SndEngineParams.h"

#include "sonra/snd_SoundFiles.h"

namespace {

constexpr char kName[] = "sound\\EStream\\eparams.bin";

// The knots every curve uses unless it moves some.
constexpr std::uint16_t kKnots[11] = {0, 2000, 4000, 6000, 8000, 10000, 12000, 14000, 16000, 18000, 20000};

// The limiter level of each set: how hard a clipped peak is pulled in.
constexpr std::uint16_t kLimiter[12] = {21019, 22400, 23100, 24800, 25600, 26300,
                                        28500, 22900, 24100, 25200, 27400, 24000};

constexpr void Curve(SndEngineRecord& r, int k, const std::uint16_t (&x)[11], const std::uint16_t (&y)[11]) {
  for (int i = 0; i < 11; ++i) {
    r.knots[k][i] = x[i];
    r.values[k][i] = y[i];
  }
}

constexpr SndEngineRecord MakeRecord(int set) {
  SndEngineRecord r{};
  const snd::SndEngineSet& s = snd::kSndEngineSets[static_cast<std::size_t>(set)];
  r.limiter = kLimiter[set];
  r.lowRpm = s.lowRpm;
  r.highRpm = s.highRpm;
  r.sampleSet = static_cast<std::uint16_t>(set);
  // The curves without an audible effect hold flat zeros on the usual knots.
  for (int k = 0; k < 18; ++k) Curve(r, k, kKnots, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // Clip control: the clip level is 0x8000 - 256 x value after the stretch; a little
  // lower (harder) as the engine revs up, more so for the later sets.
  const std::uint16_t hard = static_cast<std::uint16_t>(set % 4);
  Curve(r, kSndCurveClip, kKnots,
        {30, 30, 31, 32, 33, static_cast<std::uint16_t>(34 + hard), static_cast<std::uint16_t>(35 + hard),
         static_cast<std::uint16_t>(36 + hard), static_cast<std::uint16_t>(37 + hard),
         static_cast<std::uint16_t>(38 + hard), static_cast<std::uint16_t>(38 + hard)});
  // Gain in percent: 90 at low speed, 69-80 above 10000.
  Curve(r, kSndCurveGain, kKnots, {90, 90, 90, 88, 85, 80, 77, 74, 72, 70, 69});
  // The identity pitch curve: the effective speed is the speed.
  Curve(r, kSndCurvePitch, kKnots, kKnots);
  // Split screen: a drop of less than 300 rpm does not count as slowing.
  Curve(r, kSndCurveSplitDrop, kKnots, {300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300});
  // The low loop fades out between 8000 and 12000, the high loop in over the same span.
  Curve(r, kSndCurveLowLoudness, {0, 2000, 4000, 6000, 8000, 10062, 12000, 14000, 16000, 18000, 20000},
        {4096, 4096, 4096, 4096, 4096, 2048, 0, 0, 0, 0, 0});
  Curve(r, kSndCurveHighLoudness, {0, 2000, 4000, 6000, 8000, 10000, 12041, 14000, 16000, 18000, 20000},
        {0, 0, 0, 0, 0, 2048, 4096, 4096, 4096, 4096, 4096});
  return r;
}

constexpr SndEngineParams MakeTable() {
  SndEngineParams t{};
  for (int i = 0; kName[i] != '\0'; ++i) t.header[12 + i] = kName[i];
  for (int set = 0; set < 12; ++set) t.records[set] = MakeRecord(set);
  return t;
}

}  // namespace

constinit const SndEngineParams SndEngineParamTable = MakeTable();

int SndEngine_CurveValue(const SndEngineRecord& record, int curve, int x) {
  const std::uint16_t* knots = record.knots[curve];
  const std::uint16_t* y = record.values[curve];
  int i = 1;
  // The last knot is the highest engine speed, 20000; a larger x reads the last segment.
  while (i < 10 && knots[i] < x) ++i;
  const int x0 = knots[i - 1];
  const int x1 = knots[i];
  if (x1 == x0) return y[i - 1];
  return y[i - 1] + (x - x0) * (static_cast<int>(y[i]) - static_cast<int>(y[i - 1])) / (x1 - x0);
}
