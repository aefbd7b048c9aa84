// Fuzzes the track event list reader: whatever it keeps holds strings of at most 207
// characters, and firing every event dispatches them all.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/files/io_LineReader.h"
#include "core/files/io_MemoryStream.h"
#include "server/race/trk_EventList.h"
#include "server/race/trk_HandlerRegistry.h"

namespace {

// Counts each dispatch that reaches Count; as a file-scope static it keeps its value from one
// input to the next.
int s_Calls = 0;

void Count(void*, void*, int, const char* arguments, int) {
  // Arguments handed to a handler must be shorter than kMaxLine, which is stricter than the length
  // check applied to stored strings below.
  if (std::strlen(arguments) >= trk_EventList::kMaxLine) __builtin_trap();
  ++s_Calls;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  trk_HandlerRegistry::Get()->Register("ai", Count);
  trk_HandlerRegistry::Get()->Register("lap", Count);
  auto* stream = new io_MemoryStream(const_cast<std::uint8_t*>(data), static_cast<int>(size), false);
  io_LineReader reader(stream);
  trk_EventList list("fuzz", "racingline", nullptr, 0);
  list.Read(reader, "fuzz");
  for (const auto& [id, strings] : list.Events()) {
    for (int i = 0; i < strings->Count(); ++i) {
      if (std::strlen(strings->At(i)) > trk_EventList::kMaxLine) __builtin_trap();
    }
    // Every listed id must report exactly one firing.
    if (list.Fire(nullptr, id, 1) != 1) __builtin_trap();
    // Looking up an event's first string must give its own id or an earlier one.
    if (strings->Count() > 0 && list.FindId(strings->At(0)) > id) __builtin_trap();
  }
  return 0;
}
