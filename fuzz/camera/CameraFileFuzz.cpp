// Fuzzes the camera definition reader: any bytes give records of type 2 or 3 whose
// names are terminated inside their field, and nothing is read past the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/files/io_MemoryStream.h"
#include "core/memory/mem_Heap.h"
#include "platform/mem/ConsoleMemory.h"
#include "render/camera/cam_CameraFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool mapped = false;
  if (!mapped) {
    std::string error;
    if (!host::MapConsoleMemory(&error)) __builtin_trap();
    host::ClearConsoleMemory();
    Mem_StartUp();
    mapped = true;
  }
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
