// Fuzzes the GS capture reader and replay: any bytes either are refused with a message
// (the file, or the saved state when it is loaded, leaving the model as it was) or are
// replayed into the GS model, which draws whatever the writes ask without failing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/gif/GifCapture.h"
#include "platform/gs/Gs.h"
#include "platform/gs/GsMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  host::gif::Capture capture;
  std::string error;
  if (!host::gif::DecodeCapture(data, size, &capture, &error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  host::gs::Reset();
  host::gs::LocalMemory()[777] = 0x5a;
  if (!host::gif::LoadCaptureState(capture, &error)) {
    if (error.empty() || host::gs::LocalMemory()[777] != 0x5a) __builtin_trap();  // refused: unchanged
    return 0;
  }
  host::gif::ReplayCaptureWrites(capture);
  return 0;
}
