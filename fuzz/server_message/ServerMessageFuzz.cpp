// Fuzzes the reader of the server-message record (message 58): any bytes are either
// read into the record or refused, both names always end within their 20 characters,
// and nothing is read past the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "hud/screens/hud_SessionMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  // A copy of exactly the input's size, so that a read past it is caught.
  std::vector<std::uint8_t> bytes(data, data + size);
  hud_ServerMessageRecord record;
  record.Read(bytes.data(), static_cast<int>(size));
  bool ended1 = false, ended2 = false;
  for (int i = 0; i < hud_ServerMessageRecord::kNameSize; ++i) {
    ended1 = ended1 || record.name1[i] == 0;
    ended2 = ended2 || record.name2[i] == 0;
  }
  if (!ended1 || !ended2) __builtin_trap();
  return 0;
}
