/*
 * Builds the garage's row and tile tables and the formatter and stepper functions they point to. A
 * formatter reads a value from the context's car set-up and writes its text and gauge fraction; a
 * stepper writes the car set-up directly. The percent tiles share one lookup, PercentValue, which
 * is chosen by the tile number given as a template argument and pairs right-hand wheel values with
 * their left-hand partners. After each step, the gear and stop-lap steppers push neighbouring
 * values along so their order holds.
 */
#include "hud/garage/garage_Tiles.h"

#include <cstdio>
#include <cstring>

#include "core/text/loc_StringTable.h"
#include "hud/garage/garage_Host.h"

namespace {

using C = garage_CarSetup;

}  // namespace

// Copies at most size - 1 code units, keeping only the low byte of each, and always terminates; a
// null string from the table leaves the text empty.
void garage_TextOf(int id, char* out, int size) {
  if (size <= 0) return;
  out[0] = '\0';
  const wchar16* s = loc_StringTable::Get()->GetString(id);
  int n = 0;
  for (; s != nullptr && s[n] != 0 && n < size - 1; ++n) out[n] = static_cast<char>(s[n] & 0xFF);
  out[n] = '\0';
}

namespace {

void TextOf(int id, char* out, int size) { garage_TextOf(id, out, size); }

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// ---- Percent values -------------------------------------------------------------------------

struct PercentRange {
  // The stored value's bounds; the gauge fraction is its position between them.
  float min, max;
  // partner: the left-hand value kept in step (-1 none); negate: camber's partner.
  int partner;
  // When non-zero, the partner receives the value with its sign flipped, so the left wheel mirrors
  // the right.
  int negate;
};

// The value of a percent tile, its range and its partner.
float* PercentValue(const garage_TileContext& c, int tile, PercentRange* range, float** partner) {
  const C& car = c.car;
  *partner = nullptr;
  // Paired tiles return the right-hand wheel's value and hand back the left-hand one as partner; a
  // car without that array gives null, with the range already filled in. Unknown tiles give null
  // and leave the range unset.
  switch (tile) {
    case 2:
      *range = {0.005f, 0.015f, -1, 0};
      return car.aeroFrontAngle;
    case 3:
      *range = {0.0f, 0.014f, -1, 0};
      return car.aeroRearAngle;
    case 8:
      *range = {0.059f, 0.1f, -1, 0};
      return car.rideHeight;
    case 9:
    case 12:
      *range = {-8000.0f, -6000.0f, tile == 9 ? C::kFrontLeft : C::kRearLeft, 0};
      if (car.bumpDamping == nullptr) return nullptr;
      *partner = &car.bumpDamping[range->partner];
      return &car.bumpDamping[tile == 9 ? C::kFrontRight : C::kRearRight];
    case 11:
    case 14:
      *range = {-10000.0f, -9000.0f, tile == 11 ? C::kFrontLeft : C::kRearLeft, 0};
      if (car.reboundDamping == nullptr) return nullptr;
      *partner = &car.reboundDamping[range->partner];
      return &car.reboundDamping[tile == 11 ? C::kFrontRight : C::kRearRight];
    case 15:
      *range = {30000.0f, 150000.0f, -1, 0};
      return car.antirollFront;
    case 16:
      *range = {125000.0f, 250000.0f, -1, 0};
      return car.antirollRear;
    case 17:
      *range = {1.4f, 2.0f, -1, 0};
      return car.steeringAngle;
    case 18:
    case 19:
      *range = {0.02f, 0.05f, tile == 18 ? C::kFrontLeft : C::kRearLeft, 1};
      if (car.camber == nullptr) return nullptr;
      *partner = &car.camber[range->partner];
      return &car.camber[tile == 18 ? C::kFrontRight : C::kRearRight];
    default:
      return nullptr;
  }
}

template <int Tile>
void PercentText(const garage_TileContext& c, char* text, int size, int, float* fraction) {
  PercentRange range;
  float* partner;
  const float* v = PercentValue(c, Tile, &range, &partner);
  // For example, a front wing of 0.01 in 0.005..0.015 gives 0.5 and the text "50%"; a missing
  // value shows 0%.
  const float f = v != nullptr ? (*v - range.min) / (range.max - range.min) : 0.0f;
  *fraction = f;
  // The cast truncates, so a fraction of 0.999 shows as 99%.
  std::snprintf(text, static_cast<size_t>(size), "%i%%", static_cast<int>(f * 100.0f));
}

template <int Tile>
void PercentStep(const garage_TileContext& c, int, int direction) {
  PercentRange range;
  float* partner;
  float* v = PercentValue(c, Tile, &range, &partner);
  if (v == nullptr) return;
  *v = Clamp(*v + static_cast<float>(direction) * (range.max - range.min) * 0.01f, range.min, range.max);
  // The partner is written after clamping, so both wheels end with the same value, or its negation
  // for camber.
  if (partner != nullptr) *partner = range.negate ? -*v : *v;
}

// ---- Tyres ----------------------------------------------------------------------------------

void CompoundText(const garage_TileContext& c, char* text, int size, int, float* fraction) {
  // -1 stands for a missing compound and gets no text.
  const int v = c.car.tyreCompound != nullptr ? *c.car.tyreCompound : -1;
  *fraction = static_cast<float>(v);
  text[0] = '\0';
  // Only 0 and 1 have a string; any other value leaves the text empty.
  if (v == 0 || v == 1) TextOf(v == 0 ? 398 : 397, text, size);
}

void CompoundStep(const garage_TileContext& c, int, int direction) {
  if (c.car.tyreCompound == nullptr) return;
  // The compound stays 0 or 1, so a step past either end changes nothing.
  const int compound = ClampInt(*c.car.tyreCompound + direction, 0, 1);
  *c.car.tyreCompound = compound;
  if (c.host != nullptr) {
    c.host->SetDryCompound(compound);
    // The pair is always sent as wet choice, then compound, with 0 standing in for a missing wet
    // choice; WetStep sends the same order.
    c.host->SendTyreChoice(c.car.tyreChoice != nullptr ? *c.car.tyreChoice : 0, compound);
  }
}

void WetText(const garage_TileContext& c, char* text, int size, int, float* fraction) {
  const int v = c.car.tyreChoice != nullptr ? *c.car.tyreChoice : -1;
  *fraction = static_cast<float>(v);
  text[0] = '\0';
  if (v == 0 || v == 1) TextOf(v == 0 ? 400 : 399, text, size);
}

void WetStep(const garage_TileContext& c, int, int direction) {
  if (c.car.tyreChoice == nullptr) return;
  const int wet = ClampInt(*c.car.tyreChoice + direction, 0, 1);
  *c.car.tyreChoice = wet;
  if (c.host != nullptr) {
    c.host->SetWetTyres(wet);
    c.host->SendTyreChoice(wet, c.car.tyreCompound != nullptr ? *c.car.tyreCompound : 0);
  }
}

// ---- Gears ----------------------------------------------------------------------------------

constexpr float kGearMin = 6.3f;
// Besides the steps' limits, these bounds set the gear gauge.
constexpr float kGearMax = 20.5f;

void GearText(const garage_TileContext& c, char* text, int size, int index, float* fraction) {
  text[0] = '\0';
  *fraction = 0.0f;
  const float* g = c.car.gear;
  if (g == nullptr) return;
  const auto n = static_cast<size_t>(size);
  if (index == 0) {
    // Only a count of 6 or 7 gets the row's text; any other count leaves it empty.
    if (c.car.GearCount() == 6) {
      std::snprintf(text, n, "%3.1f  %3.1f  %3.1f  %3.1f  %3.1f  %3.1f", double(g[0]), double(g[1]), double(g[2]),
                    double(g[3]), double(g[4]), double(g[5]));
    } else if (c.car.GearCount() == 7) {
      std::snprintf(text, n, "%3.1f  %3.1f  %3.1f  %3.1f  %3.1f  %3.1f  %3.1f", double(g[0]), double(g[1]),
                    double(g[2]), double(g[3]), double(g[4]), double(g[5]), double(g[6]));
    }
    return;
  }
  // Indexes 1..7 name a single gear, read from g[index - 1].
  if (index < 1 || index > 7) return;
  std::snprintf(text, n, "%4.2f", double(g[index - 1]));
  *fraction = 1.0f - (g[index - 1] - kGearMin) / (kGearMax - kGearMin);
}

void GearStep(const garage_TileContext& c, int index, int direction) { garage_StepGear(c, index, direction); }

// ---- Brake balance --------------------------------------------------------------------------

float BrakeSum(const garage_TileContext& c) {
  // mend: a brake sum of 0 divided by zero; the car's own sum stands in, and a car
  // without brakes shows an even balance and does not step.
  if (c.brakeSum > 0.0f) return c.brakeSum;
  // Without either brake value the sum is 0, which the text shows as 50:50 and the step refuses.
  return c.car.brakesFront != nullptr && c.car.brakesRear != nullptr ? *c.car.brakesFront + *c.car.brakesRear : 0.0f;
}

void BrakeText(const garage_TileContext& c, char* text, int size, int, float* fraction) {
  const float sum = BrakeSum(c);
  // The front share is rounded to the nearest percent: front 0.6 of a sum of 1.0 gives 60, the
  // text "60:40" and a fraction of 0.4.
  const int front = sum > 0.0f && c.car.brakesFront != nullptr
                        ? static_cast<int>(*c.car.brakesFront / sum * 100.0f + 0.5f)
                        : 50;
  std::snprintf(text, static_cast<size_t>(size), "%i:%i", front, 100 - front);
  *fraction = static_cast<float>(100 - front) * 0.01f;
}

void BrakeStep(const garage_TileContext& c, int, int direction) {
  const float sum = BrakeSum(c);
  if (sum <= 0.0f || c.car.brakesFront == nullptr || c.car.brakesRear == nullptr) return;
  float p = *c.car.brakesFront * 100.0f / sum;
  // A right step moves one percent to the rear, and both ends are rewritten from the same sum: sum
  // 2 with front 1.2 (60%) becomes front 1.18 and rear 0.82.
  p = Clamp(p - static_cast<float>(direction), 0.0f, 100.0f);
  *c.car.brakesFront = sum * p * 0.01f;
  *c.car.brakesRear = sum * (100.0f - p) * 0.01f;
}

// ---- Pit stops ------------------------------------------------------------------------------

void StopsText(const garage_TileContext& c, char* text, int size, int, float* fraction) {
  const int n = c.car.Stops();
  // Four stops fill the gauge.
  std::snprintf(text, static_cast<size_t>(size), "%i", n);
  *fraction = static_cast<float>(n) / 4.0f;
}

void StopsStep(const garage_TileContext& c, int, int direction) {
  int* plan = c.car.pitPlan;
  if (plan == nullptr) return;
  const int old = plan[0];
  const int n = ClampInt(old + direction, 0, garage_SetupRecord::kMaxStops);
  plan[0] = n;
  // Only a real change in the count re-spreads the laps; with 60 laps and 2 stops, integer
  // division gives laps 20 and 40.
  if (n == old) return;
  // Spread evenly over the race.
  for (int i = 1; i <= n; ++i) plan[i] = c.raceLaps * i / (n + 1);
}

void StopLapText(const garage_TileContext& c, char* text, int size, int index, float* fraction) {
  text[0] = '\0';
  *fraction = 0.0f;
  const int* plan = c.car.pitPlan;
  const int n = c.car.Stops();
  if (plan == nullptr) return;
  if (index == 0) {
    if (n <= 0) {
      std::snprintf(text, static_cast<size_t>(size), "--");
      return;
    }
    // Each stop appends two spaces and its lap; output stops once the buffer is full, and never
    // lists more than kMaxStops stops even if Stops() reports more.
    for (int i = 1; i <= n && i <= garage_SetupRecord::kMaxStops; ++i) {
      const size_t used = std::strlen(text);
      if (static_cast<int>(used) >= size - 1) break;
      std::snprintf(text + used, static_cast<size_t>(size) - used, "  %i", plan[i]);
    }
    return;
  }
  if (index < 1 || index > garage_SetupRecord::kMaxStops) return;
  // The gauge maps lap 1 to 0 and the last lap to 1: lap 31 of a 61-lap race gives 30 / 60 = 0.5.
  std::snprintf(text, static_cast<size_t>(size), "%i", plan[index]);
  // mend: a race of one lap divided by zero here; its gauge stays empty.
  if (c.raceLaps > 1) *fraction = static_cast<float>(plan[index] - 1) / static_cast<float>(c.raceLaps - 1);
}

void StopLapStep(const garage_TileContext& c, int index, int direction) { garage_StepStopLap(c, index, direction); }

// ---- Fuel -----------------------------------------------------------------------------------

float FuelPerLap(const garage_TileContext& c) {
  // mend: a track with a fuel per lap of 0 divided by zero; it counts as 1.0.
  return c.fuelPerLap > 0.0f ? c.fuelPerLap : 1.0f;
}

void FuelText(const garage_TileContext& c, char* text, int size, int, float* fraction) {
  const float fuel = c.car.fuel != nullptr ? *c.car.fuel : 0.0f;
  // Fuel is shown as laps it lasts; language 5 puts the word before the number, and the gauge maps
  // fuel 1..40 to 0..1.
  const float laps = fuel / FuelPerLap(c);
  char word[64];
  TextOf(346, word, sizeof(word));
  if (c.language == 5) {
    std::snprintf(text, static_cast<size_t>(size), "%s: %3.1f", word, double(laps));
  } else {
    std::snprintf(text, static_cast<size_t>(size), "%3.1f %s", double(laps), word);
  }
  *fraction = (fuel - 1.0f) / 39.0f;
}

void FuelStep(const garage_TileContext& c, int, int direction) {
  if (c.car.fuel == nullptr) return;
  const float p = FuelPerLap(c);
  // The current laps are truncated to whole laps before the step: fuel 10 at 3 per lap is 3 laps,
  // so a right step gives 12 and a left step 6, then the result is clamped to 1..40.
  const float laps = static_cast<float>(static_cast<int>(*c.car.fuel / p) + direction);
  *c.car.fuel = Clamp(laps * p, 1.0f, 40.0f);
}

// ---- Tables ---------------------------------------------------------------------------------

constexpr garage_TileValue One(garage_Formatter f, garage_Stepper s) { return {f, s, 0}; }

}  // namespace

// Each row's formatter is the first value of the tile it opens (the row for tile 8 uses
// PercentText<8>). The final row, with tile -2, marks where garage_LockRowsByTile stops.
garage_SetupRow g_GarageRows[garage_kRowCount] = {
    {316, 349, 0, -1, nullptr, 0, 0},
    {343, 354, 1, 4, &CompoundText, 0, 0},
    {344, 354, 1, 5, &WetText, 0, 0},
    {323, 355, 1, 6, &GearText, 0, 0},
    {324, 356, 1, 7, &BrakeText, 0, 0},
    {325, 357, 1, 8, &PercentText<8>, 0, 0},
    {345, 375, 1, 22, &FuelText, 0, 0},
    {336, 368, 1, 17, &PercentText<17>, 0, 0},
    {-1, -1, 0, -1, nullptr, 0, 0},
    {317, 349, 0, -1, nullptr, 0, 0},
    {318, 350, 1, 2, &PercentText<2>, 0, 0},
    {319, 351, 1, 3, &PercentText<3>, 0, 0},
    {-1, -1, 0, -1, nullptr, 0, 0},
    {326, 358, 0, -1, nullptr, 0, 0},
    {327, 359, 1, 9, &PercentText<9>, 0, 0},
    {329, 361, 1, 11, &PercentText<11>, 0, 0},
    {330, 362, 1, 12, &PercentText<12>, 0, 0},
    {332, 364, 1, 14, &PercentText<14>, 0, 0},
    {-1, -1, 0, -1, nullptr, 0, 0},
    {333, 365, 0, -1, nullptr, 0, 0},
    {347, 366, 1, 15, &PercentText<15>, 0, 0},
    {348, 367, 1, 16, &PercentText<16>, 0, 0},
    {-1, -1, 0, -1, nullptr, 0, 0},
    {337, 369, 0, -1, nullptr, 0, 0},
    {338, 370, 1, 18, &PercentText<18>, 0, 0},
    {339, 371, 1, 19, &PercentText<19>, 0, 0},
    {-1, -1, 0, -1, nullptr, 0, 0},
    {340, 372, 0, -1, nullptr, 0, 0},
    {341, 373, 1, 20, &StopsText, 0, 0},
    {342, 374, 1, 21, &StopLapText, 0, 0},
    {-1, -1, 0, -1, nullptr, 0, 0},
    {453, 453, 0, garage_kDefaultTile, nullptr, 0, 0},
    {-1, -1, -1, -2, nullptr, 0, 0},
};

// Gives the formatter and stepper the same tile number, so both address the same PercentValue
// case.
#define PCT(t) {&PercentText<t>, &PercentStep<t>, 0}
// Indexed by tile number; entries with a count of 0 open nothing. In the gear tile, slot six is a
// skipped entry and gear 7 sits after it.
const garage_TileInfo g_GarageTiles[garage_kTileCount] = {
    {0, "", "", 0, {}},
    {0, "", "", 0, {}},
    {318, "frnrighg\\fgtile", "wingfrnt\\wftile", 1, {PCT(2)}},
    {319, "frnrighg\\fgtile", "wingrear\\wrtile", 1, {PCT(3)}},
    {343, "fronrite\\frtile", "tyreall\\tatile", 1, {One(&CompoundText, &CompoundStep)}},
    {344, "fronrite\\frtile", "tyreall\\tatile", 1, {One(&WetText, &WetStep)}},
    {323,
     "rerrtelw\\rwtile",
     "gears\\ggtile",
     7,
     {{&GearText, &GearStep, 1},
      {&GearText, &GearStep, 2},
      {&GearText, &GearStep, 3},
      {&GearText, &GearStep, 4},
      {&GearText, &GearStep, 5},
      {&GearText, &GearStep, 6},
      {nullptr, nullptr, -1},
      {&GearText, &GearStep, 7}}},
    {324, "frnrighg\\fgtile", "brakebal\\bbtile", 1, {One(&BrakeText, &BrakeStep)}},
    {325, "rerrtehg\\rrtile", "ridehi\\rhtile", 1, {PCT(8)}},
    {327, "rerrtehg\\rrtile", "frontaxl\\fxtile", 1, {PCT(9)}},
    {0, "", "", 0, {}},
    {329, "rerrtehg\\rrtile", "frontaxl\\fxtile", 1, {PCT(11)}},
    {330, "rerrtehg\\rrtile", "rearaxl\\rxtile", 1, {PCT(12)}},
    {0, "", "", 0, {}},
    {332, "rerrtehg\\rrtile", "rearaxl\\rxtile", 1, {PCT(14)}},
    {347, "rerrtehg\\rrtile", "frontaxl\\fxtile", 1, {PCT(15)}},
    {348, "rerrtehg\\rrtile", "rearaxl\\rxtile", 1, {PCT(16)}},
    {336, "rerrtehg\\rrtile", "steering\\sttile", 1, {PCT(17)}},
    {338, "frnrighg\\fgtile", "whelfrnt\\whtile", 1, {PCT(18)}},
    {339, "frnrighg\\fgtile", "whelrear\\witile", 1, {PCT(19)}},
    {341, "pitstop\\pstile", "pitstrat\\pttile", 1, {One(&StopsText, &StopsStep)}},
    {342,
     "pitstop\\pstile",
     "pitfuel\\pftile",
     4,
     {{&StopLapText, &StopLapStep, 1},
      {&StopLapText, &StopLapStep, 2},
      {&StopLapText, &StopLapStep, 3},
      {&StopLapText, &StopLapStep, 4}}},
    {345, "pitstop\\pstile", "pitfuel\\pftile", 1, {One(&FuelText, &FuelStep)}},
    {0, "", "", 0, {}},
};
#undef PCT

void garage_LockRowsByTile(int tile, int flag) {
  // The scan ends at the -2 end row or at the array's size, whichever comes first.
  for (int i = 0; i < garage_kRowCount && g_GarageRows[i].tile != -2; ++i) {
    if (g_GarageRows[i].tile == tile) g_GarageRows[i].locked = flag;
  }
}

void garage_StepGear(const garage_TileContext& c, int gear, int direction) {
  float* g = c.car.gear;
  if (g == nullptr || gear < 1 || gear > 7) return;
  // g[j - 1] is gear j.
  g[gear - 1] -= static_cast<float>(direction) * 0.05f;
  for (int j = 0; j < 7; ++j) g[j] = Clamp(g[j], kGearMin, kGearMax);
  // The passes keep each gear no lower than the gear two above it, then cap each gear at the one
  // below it. Gears 2 and 3 at 10.02 and 10.00 after a right step on gear 2 both end at 9.97.
  if (direction > 0) {
    for (int j = 1; j <= 5; ++j) g[j - 1] = g[j - 1] > g[j + 1] ? g[j - 1] : g[j + 1];
    for (int j = 1; j <= 6; ++j) {
      if (g[j] > g[j - 1]) g[j] = g[j - 1];
    }
  } else {
    for (int j = 7; j >= 3; --j) g[j - 1] = g[j - 1] < g[j - 3] ? g[j - 1] : g[j - 3];
    for (int j = 7; j >= 2; --j) {
      if (g[j - 2] < g[j - 1]) g[j - 2] = g[j - 1];
    }
  }
  // Every gear is settled only after the order has been restored.
  for (int j = 0; j < 7; ++j) c.car.SettleGear(j);
}

void garage_StepStopLap(const garage_TileContext& c, int stop, int direction) {
  int* plan = c.car.pitPlan;
  if (plan == nullptr) return;
  // Clamping the count keeps a bad plan[0] from indexing past kMaxStops.
  const int n = ClampInt(plan[0], 0, garage_SetupRecord::kMaxStops);
  const int r = c.raceLaps;
  int* lap = plan;  // lap[k] is stop k's lap, k = 1..n
  if (stop >= 1 && stop <= n) lap[stop] += direction;
  for (int k = 1; k <= n; ++k) {
    if (lap[k] < k) lap[k] = k;
    // These limits leave room for every stop: with 50 laps and 3 stops, stop 1 stays in 1..48 and
    // stop 3 in 3..50.
    if (lap[k] > r - n + k) lap[k] = r - n + k;
  }
  // A right step caps each stop two laps below stop k + 2, then pushes each following stop past
  // its predecessor. Stops 10, 11, 20 with stop 1 moved right become 11, 12, 20.
  if (direction > 0) {
    for (int k = 1; k <= n - 2; ++k) {
      if (lap[k] > lap[k + 2] - 2) lap[k] = lap[k + 2] - 2;
    }
    for (int k = 1; k <= n - 1; ++k) {
      if (lap[k + 1] <= lap[k]) lap[k + 1] = lap[k] + 1;
    }
  } else {
    for (int k = n; k >= 3; --k) {
      if (lap[k] < lap[k - 2] + 2) lap[k] = lap[k - 2] + 2;
    }
    for (int k = n; k >= 2; --k) {
      if (lap[k - 1] >= lap[k]) lap[k - 1] = lap[k] - 1;
    }
  }
}

// A direction of 0 takes the left-step branch, so the clamps and the backward passes run without
// moving any stop.
void garage_NormalisePitPlan(const garage_TileContext& c) { garage_StepStopLap(c, 0, 0); }
