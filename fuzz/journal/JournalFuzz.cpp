// Fuzzes the input journal's reading ("events.jnl"): any bytes replayed poll by poll
// through the event system's five sources in their order (frame time, pad ports 0 and
// 1, wheels 0 and 1), as a replay reads them, give events of each source's own type
// with whole records, and the replay ends at the first turn that finds the journal
// empty. The pad and wheel managers are left out: they need the running machine, and
// a replay only hands them the recorded bytes.
#include <cstddef>
#include <cstdint>

#include "core/files/io_MemoryStream.h"
#include "core/input/evt_Event.h"
#include "core/input/evt_EventSystem.h"
#include "core/input/evt_Source.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  static evt_Source* const sources[evt_EventSystem::kSourceCount] = {
      new evt_FrameTimeSource, new evt_PadSource(0), new evt_PadSource(1), new evt_WheelSource(0),
      new evt_WheelSource(1)};
  static const int types[evt_EventSystem::kSourceCount] = {evt_kFrameTime, evt_kPad0, evt_kPad1, evt_kWheel0,
                                                           evt_kWheel1};
  static const int records[evt_EventSystem::kSourceCount] = {4, evt_kPadStateSize, evt_kPadStateSize,
                                                             evt_kWheelRecordSize, evt_kWheelRecordSize};
  io_MemoryStream journal(const_cast<std::uint8_t*>(data), static_cast<int>(size), false);
  for (;;) {
    for (int s = 0; s < evt_EventSystem::kSourceCount; ++s) {
      if (journal.Available() <= 0) return 0;  // the replay ends here
      const int n = journal.ReadByte();
      for (int i = 0; i < n; ++i) {
        const int before = journal.Available();
        evt_Event* event = sources[s]->ReadEvent(&journal);
        if (event == nullptr) {
          if (before >= records[s] || journal.Available() != before) __builtin_trap();  // a whole record is read
          continue;
        }
        if (event->Type() != types[s] || before - journal.Available() != records[s]) __builtin_trap();
        if (event->Type() == evt_kFrameTime) evt_OnFrameTime(event);
        delete event;
      }
    }
  }
}
