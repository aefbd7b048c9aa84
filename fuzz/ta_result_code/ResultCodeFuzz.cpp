// Fuzzes the result code's data-file reader: a file it takes gives codes that read back
// as the lap and team they were made from; a file it refuses leaves no tables.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "game/app/ta_ResultCode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ta_ResultCode code;
  if (!code.LoadData(data, static_cast<int>(size))) {
    if (code.TableCount() != 0) __builtin_trap();
    return 0;
  }
  for (int time : {0, 61005, 299999, 524287})
    for (int team : {0, 10, 15}) {
      std::uint64_t value = 0;
      if (!code.Make({time, -1, -1}, team, &value)) __builtin_trap();
      char text[ta_ResultCode::kCodeChars + 1];
      ta_ResultCode::Format(value, text);
      std::uint64_t back = 0;
      int t = -1;
      int m = -1;
      if (!ta_ResultCode::Parse(text, &back) || back != value) __builtin_trap();
      if (!code.Check(back, &t, &m) || t != time || m != team) __builtin_trap();
    }
  return 0;
}
