/*
 * Keeps the surface-name registry as a global that is made on first use, and builds each surface.
 * The surface copies its registered name to the heap and takes its console group from the name's
 * base name. It then registers static_friction in that group and runs the file of that name as a
 * console script.
 */
#include "server/physics/Surface.h"

#include <cstring>

#include "core/console/con_Console.h"
#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"
#include "core/memory/mem_Heap.h"
#include "core/text/StringTable.h"
#include "core/text/str_Path.h"

namespace {

StringTable* s_pNames = nullptr;

}  // namespace

StringTable& Surface::Names() {
  if (s_pNames == nullptr) s_pNames = new StringTable;
  return *s_pNames;
}

void Surface::DestroyNames() {
  delete s_pNames;
  s_pNames = nullptr;
}

void Surface::ForgetMachine() { s_pNames = nullptr; }

Surface::Surface(int nameId) : m_NameId(nameId), m_pName(nullptr), m_Group{}, m_StaticFriction(1.0f) {
  const char* name = Names().Get(nameId);
  // An id with no registered name is treated as the empty string.
  if (name == nullptr) name = "";
  const std::size_t length = std::strlen(name);
  m_pName = static_cast<char*>(Mem_Alloc(static_cast<int>(length + 1)));
  std::memcpy(m_pName, name, length + 1);
  Str_BaseName(m_Group, m_pName);

  con_Console::Get()->AddFloat(m_Group, "static_friction", &m_StaticFriction, nullptr, 1.0f);
  if (io_Stream* stream = fs_FileSystem::Get().Open(m_pName)) {
    con_Console::Get()->ExecStream(stream);
    delete stream;
  }
}

Surface::~Surface() {
  con_Console::Get()->RemoveZone(m_Group);
  Mem_Free(m_pName);
}
