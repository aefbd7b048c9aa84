// The engine parameter table: a 40-byte header and one 800-byte record per engine set
// (sets 0-10 the teams', 11 split screen). A record is 400 halfwords: the limiter level,
// the engine speeds the low and high loops were recorded at, the sample set, then 18
// curves of 11 knots (x: engine speeds, rising) and their 11 y-values.
#pragma once

#include <cstdint>

struct SndEngineRecord {
  std::uint16_t limiter;
  std::uint16_t lowRpm;
  std::uint16_t highRpm;
  std::uint16_t sampleSet;
  std::uint16_t knots[18][11];
  std::uint16_t values[18][11];
};
static_assert(sizeof(SndEngineRecord) == 800);

struct SndEngineParams {
  char header[40];  // 12 zero bytes, then the table's name
  SndEngineRecord records[12];
};
static_assert(sizeof(SndEngineParams) == 40 + 12 * 800);

// The curves the mix reads.
enum SndEngineCurve : int {
  kSndCurveClip = 2,
  kSndCurveGain = 3,
  kSndCurveSlowClip = 9,
  kSndCurvePitch = 13,
  kSndCurveSplitDrop = 15,
  kSndCurveLowLoudness = 16,
  kSndCurveHighLoudness = 17,
};

extern const SndEngineParams SndEngineParamTable;

// The curve's value at x: linear between the knots around it (truncating division).
int SndEngine_CurveValue(const SndEngineRecord& record, int curve, int x);
