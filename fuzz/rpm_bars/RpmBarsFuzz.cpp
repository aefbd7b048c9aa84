// Fuzzes the rev counter's bar file reader ("rpmBars.txt"): any text is either taken
// whole, within the 30 bars and their point room, or refused with a message, and
// nothing is read past the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "hud/hud_RevCounter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  // A copy of exactly the input's size, so that a read past it is caught.
  std::vector<char> text(data, data + size);
  static hud_RevCounter::Bars bars;
  char why[128];
  why[0] = '\0';
  const int ok = hud_RevCounter::ParseRpmBars(text.data(), static_cast<int>(size), &bars, why, sizeof why);
  if (ok) {
    if (bars.count < 0 || bars.count > hud_RevCounter::kMaxSegments) __builtin_trap();
    for (int i = 0; i < bars.count; ++i) {
      if (bars.segments[i].count < 0 || bars.segments[i].count > hud_RevCounter::kMaxPoints) __builtin_trap();
    }
  } else if (why[0] == '\0' || std::memchr(why, 0, sizeof why) == nullptr) {
    __builtin_trap();
  }
  return 0;
}
