// Fuzzes the disc image reader: any bytes are either refused with a message or give an
// index whose look-ups and reads stay inside the image.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cd/IsoImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto image = host::cd::IsoImage::FromBytes(std::vector<std::uint8_t>(data, data + size), &error);
  if (!image) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  static const char* const kNames[] = {
      "\\A.TXT;1", "\\IOP\\SIO2MAN.IRX;1", "iop/sio2man.irx", "\\DIR\\SUB\\B.BIN", "\\B.BIN;1", "\\..\\A.TXT",
  };
  std::vector<std::uint8_t> buffer;
  for (const char* name : kNames) {
    const host::cd::DiscFile* file = image->Find(name);
    if (!file) continue;
    // The file's sectors, at most 16 of them, and one past its end.
    std::uint32_t sectors = (file->size + host::cd::kSectorSize - 1) / host::cd::kSectorSize;
    if (sectors > 16) sectors = 16;
    buffer.resize((sectors + 1) * host::cd::kSectorSize);
    image->ReadSectors(file->lsn, sectors + 1, buffer.data());
  }
  return 0;
}
