// Fuzzes the camera definition reader: any bytes give records of type 2 or 3 whose
// names are terminated inside their field, and nothing is read past the input.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/files/io_MemoryStream.h"
#include "fuzz/support/FuzzSupport.h"
#include "render/camera/cam_CameraFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  io_MemoryStream stream(const_cast<std::uint8_t*>(data), static_cast<int>(size), false);
  cam_CameraFile file;
  file.Read(&stream, "fuzz");
  for (int i = 0; i < file.Count(); ++i) {
    const cam_CameraRecord* record = file.GetRecord(i);
    if (record == nullptr || (record->GetType() != 2 && record->GetType() != 3)) __builtin_trap();
    if (std::memchr(record->GetName(), 0, cam_CameraRecord::kNameSize) == nullptr) __builtin_trap();
  }
  return 0;
}
