// mkcard: writes a memory card directory holding a championship in progress, for plays
// of the game that load a season through the front end (game --card0 DIR).
//
//   mkcard --out DIR --slot N [--region R] [--track T] [--weekend W] [--driver D]
//          [--points P] [--second S] [--seed X]
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/card/GameSlotCard.h"

namespace {

// Printed on --help, and after every argument error that is not a bad number.
const char* kUsage =
    "usage: mkcard --out DIR --slot N [--region R] [--track T] [--weekend W] [--driver D] [--points P] "
    "[--second S] [--seed X]\n"
    "  writes the card directory DIR with the game's save directory of region R (0 Europe, 1 America, 2 Japan;\n"
    "  default 0) and the season's game slot N (0-8): at track T (0-16, 17 the season's end), the last session\n"
    "  handed over W (-1 none, 0-6), the player's driver D leading with P points, the second with S\n";

// Accepts only a whole base-10 string: "12" gives 12 and "-1" gives -1, while "", "12x", a value
// beyond long's range (errno set) and one beyond int's range all fail, leaving *out untouched.
bool Number(const char* text, int* out) {
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

// Every argument except --help takes the next one as its value. Exit code 0 means success, 2 a
// usage error and 1 a failed write.
int main(int argc, char** argv) {
  std::string out;
  int region = 0, slot = -1;
  cardfiles::SeasonSlot season;
  struct Flag {
    const char* name;
    int* value;
  };
  // Each flag writes straight into its int; a flag left out keeps the SeasonSlot default, or 0 and
  // -1 for region and slot.
  const Flag flags[] = {{"--region", &region},       {"--slot", &slot},         {"--track", &season.track},
                        {"--weekend", &season.weekendWord}, {"--driver", &season.driver},
                        {"--points", &season.points}, {"--second", &season.second}, {"--seed", &season.seed}};
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // A flag given as the last argument has no value to take.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "mkcard: %s wants a value\n%s", arg, kUsage);
      return 2;
    }
    const char* value = argv[++i];
    if (std::strcmp(arg, "--out") == 0) {
      out = value;
      continue;
    }
    bool known = false;
    // The names are distinct, so at most one entry matches; a repeated flag on the command line
    // simply overwrites the earlier value.
    for (const Flag& f : flags) {
      if (std::strcmp(arg, f.name) != 0) continue;
      known = true;
      if (!Number(value, f.value)) {
        std::fprintf(stderr, "mkcard: %s wants a whole number, got \"%s\"\n", arg, value);
        return 2;
      }
    }
    if (!known) {
      std::fprintf(stderr, "mkcard: unknown argument %s\n%s", arg, kUsage);
      return 2;
    }
  }
  // The slot starts at -1, so a negative slot here means --slot was not given or was given as
  // negative.
  if (out.empty() || slot < 0) {
    std::fprintf(stderr, "mkcard: --out and --slot are needed\n%s", kUsage);
    return 2;
  }
  std::string error;
  // Track, driver and the other values are not range-checked here; WriteGameSlotCard refuses a bad
  // region or slot and any record mc_GameSlotValid rejects.
  if (!cardfiles::WriteGameSlotCard(out, region, slot, cardfiles::MakeSeasonSlot(season), &error)) {
    std::fprintf(stderr, "mkcard: %s\n", error.c_str());
    return 1;
  }
  std::printf("mkcard: %s: game slot%d, track %d, last session %d, driver %d with %d points\n", out.c_str(), slot,
              season.track, season.weekendWord, season.driver, season.points);
  return 0;
}
