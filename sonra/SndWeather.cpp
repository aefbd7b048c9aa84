/*
 * Levels above 2 count as wet. Each level that differs from the last is stored in a ring of five.
 * It sets flags for a change from wet, from dry or from zero, and extends the run of consecutive
 * wet or dry entries.
 */
#include "sonra/SndWeather.h"

namespace {

struct State {
  int index = -1;
  int levels[5] = {};
  int wet[5] = {};
  int last = -1;
  int first = -1;
  int fromWet = 0;
  int fromDry = 0;
  int fromZero = 0;
  int wetRun = 0;
  int dryRun = 0;
  int entries = 0;
};
State g;

bool Wet(int level) { return level > 2; }

}  // namespace

// For the sequence 0, 3, 3, 4: first becomes 0 with no flag set. Then 3 sets the from-dry and
// from-zero flags and a wet run of 1. The second 3 is ignored, and 4 sets the from-wet flag with a
// wet run of 2.
void SndWeather_SetLevel(int level) {
  if (g.index < 0) {
    g.first = level;
  } else if (level == g.last) {
    return;
  } else if (Wet(g.last)) {
    g.fromWet = 1;
  } else {
    g.fromDry = 1;
    if (g.last == 0) g.fromZero = 1;
  }
  g.index = (g.index + 1) % 5;
  g.levels[g.index] = level;
  g.wet[g.index] = Wet(level) ? 1 : 0;
  ++g.entries;
  if (Wet(level)) {
    if (g.dryRun != 0) {
      g.wetRun = 1;
      g.dryRun = 0;
    } else {
      ++g.wetRun;
    }
  } else if (g.wetRun != 0) {
    g.dryRun = 1;
    g.wetRun = 0;
  } else {
    ++g.dryRun;
  }
  g.last = level;
}

void SndWeather_Reset() { g = State{}; }

int SndWeather_Level() { return g.last; }
int SndWeather_FirstLevel() { return g.first; }
bool SndWeather_ChangedFromWet() { return g.fromWet != 0; }
bool SndWeather_ChangedFromDry() { return g.fromDry != 0; }
bool SndWeather_ChangedFromZero() { return g.fromZero != 0; }
// These give false whenever the last entry landed in ring slot 0, which includes the very first
// entry.
bool SndWeather_JustTurnedDry() { return g.index != 0 && g.dryRun == 1; }
bool SndWeather_JustTurnedWet() { return g.index != 0 && g.wetRun == 1; }
int SndWeather_Entries() { return g.entries; }

void SndWeather_ResetData() { g = State{}; }
