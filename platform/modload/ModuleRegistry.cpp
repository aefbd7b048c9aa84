/*
 * Maps module file names to host entry points and resets the loader state shared with sifdev.cpp.
 * Lookups try the mutable registration map first and then the constant built-in table. g_state and
 * the map are both guarded by g_mutex.
 */
#include "platform/modload/ModuleRegistry.h"

#include <map>

#include "platform/modload/ModuleRegistry_local.h"
#include "platform/sdremote/sdrdrv.h"
#include "platform/sif/SifLink.h"

namespace host {

namespace modload::detail {

std::mutex g_mutex;
State g_state;

namespace {

// The platform modules that only have to be present: their services are the host's
// own libraries, which need nothing started on the I/O processor.
int Resident(int, char**) { return kModuleResident; }

struct BuiltIn {
  const char* name;
  IopModuleEntry entry;
};
constexpr BuiltIn kBuiltIn[] = {
    {"SIO2MAN.IRX", Resident}, {"MCMAN.IRX", Resident},      {"MCSERV.IRX", Resident},
    {"PADMAN.IRX", Resident},  {"LIBSD.IRX", Resident},      {"SDRDRV.IRX", SdrDrv_Start},
    {"USBD.IRX", Resident},    {"LGDEV.IRX", Resident},
};

// A function-local static is built on first use, so registrations made from other files' static
// initialisers find it ready.
std::map<std::string, IopModuleEntry>& Registered() {
  static std::map<std::string, IopModuleEntry> registered;
  return registered;
}

std::string Upper(const char* s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

}  // namespace

// Registrations are searched before the built-in table, which is how a registration overrides a
// built-in name; the lock covers only the map, since the table is constant.
IopModuleEntry FindEntry(const std::string& upperName) {
  {
    Guard guard(g_mutex);
    auto it = Registered().find(upperName);
    if (it != Registered().end()) return it->second;
  }
  for (const BuiltIn& b : kBuiltIn)
    if (upperName == b.name) return b.entry;
  return nullptr;
}

}  // namespace modload::detail

using namespace modload::detail;

void RegisterIopModule(const char* fileName, IopModuleEntry entry) {
  if (!fileName) return;
  Guard guard(g_mutex);
  // A null entry removes the registration, letting a built-in entry of that name show through
  // again.
  if (entry)
    Registered()[Upper(fileName)] = entry;
  else
    Registered().erase(Upper(fileName));
}

bool ResetIopLinkAtBoot(const MachineOptions& options, std::string* error) {
  (void)options;
  (void)error;
  sif::ResetLink(true);
  ResetSdRemote();
  Guard guard(g_mutex);
  g_state.rebooting = false;
  // Raising the generation makes any pending end-of-reboot event stale, so that event no longer
  // clears rebooting on this machine.
  ++g_state.generation;
  g_state.nextModuleId = 1;
  g_state.refusalNoted = false;
  return true;
}

}  // namespace host
