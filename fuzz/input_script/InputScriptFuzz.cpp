// Fuzzes the input script's parser (--input-script): any text is either taken whole or
// refused with a message that names the script and the line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/inputscript/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (!host::script::ParseScript(text, "fuzz.txt", &error) && error.rfind("fuzz.txt:", 0) != 0) __builtin_trap();
  return 0;
}
