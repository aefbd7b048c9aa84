// Fuzzes the light file reader: any bytes either leave the list as it was (a damaged
// file) or replace it with lights whose names are terminated and whose kinds are
// known; nothing is read past the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/files/io_MemoryStream.h"
#include "core/memory/mem_Heap.h"
#include "platform/mem/ConsoleMemory.h"
#include "render/light/PointLight.h"
#include "render/light/light_List.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool mapped = false;
  if (!mapped) {
    std::string error;
    if (!host::MapConsoleMemory(&error)) __builtin_trap();
    host::ClearConsoleMemory();
    Mem_StartUp();
    mapped = true;
  }
  light_List* list = light_List::Get();
  // The list holds one light before: a damaged file must leave it there.
  const float white[4] = {1, 1, 1, 0}, origin[3] = {0, 0, 0};
  list->DeleteAll();
  light_Base* before = new PointLight("before", white, origin, 1.0f, 2.0f);
  list->Add(before);
  io_MemoryStream stream(const_cast<std::uint8_t*>(data), static_cast<int>(size), false);
  if (!list->Parse(&stream)) {
    if (list->Count() != 1 || list->First()->light != before) __builtin_trap();
  } else {
    for (const light_List::Node* n = list->First(); n; n = list->Next(n)) {
      const s32 kind = n->light->m_Kind;
      if (kind != 0 && kind != 1 && kind != 2 && kind != 4) __builtin_trap();
      if (n->light->m_pName && std::strlen(n->light->m_pName) > size) __builtin_trap();
    }
  }
  list->DeleteAll();
  return 0;
}
