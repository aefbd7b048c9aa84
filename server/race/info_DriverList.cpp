#include "server/race/info_DriverList.h"

namespace {

info_DriverList* s_pList = nullptr;

// The driver whose "alternate" flag is cleared once every driver is loaded.
constexpr const char* kRegularDriver = "varga";

}  // namespace

info_DriverList* info_DriverList::Get() {
  if (s_pList == nullptr) s_pList = new info_DriverList;
  return s_pList;
}

void info_DriverList::Destroy() {
  delete s_pList;
  s_pList = nullptr;
}

void info_DriverList::StartUp() { s_pList = nullptr; }

info_DriverList::info_DriverList() {
  Build("Drivers");
  if (info_Driver* driver = Find(kRegularDriver)) driver->alternate = 0;
}
