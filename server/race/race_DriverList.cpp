#include "server/race/race_DriverList.h"

#include <cstdio>
#include <cstdlib>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_LineReader.h"
#include "core/text/str_String.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageReader.h"
#include "server/race/info_Driver.h"
#include "server/race/info_DriverList.h"
#include "server/race/info_TeamList.h"

race_DriverEntry::race_DriverEntry()
    : driver(nullptr), team(nullptr), controller(-1), player(-1), carId(-1) {}

race_DriverEntry::race_DriverEntry(const char* driverName)
    : driver(info_DriverList::Get()->Find(driverName)),
      team(info_TeamList::Get()->TeamOfDriver(driver)),
      controller(-1),
      player(-1),
      carId(-1) {}

void race_DriverEntry::ReadMessage(net_MessageReader& reader) {
  char driverName[32];
  reader.ReadString(driverName, sizeof driverName);
  driver = info_DriverList::Get()->Find(driverName);
  team = info_TeamList::Get()->TeamOfDriver(driver);
  controller = reader.ReadInt();
  player = reader.ReadInt();
  carId = reader.ReadInt();
}

void race_DriverEntry::WriteMessage(net_Message& message) const {
  // mend: the driver's name was taken from the record unchecked, but an entry whose
  // name is unknown has no record. Such an entry now sends an empty name, which the
  // client resolves to no driver, as the server has it.
  message.WriteString(driver != nullptr ? driver->name : "");
  message.WriteInt(controller);
  message.WriteInt(player);
  message.WriteInt(carId);
}

race_DriverList::race_DriverList() : current(0) { fileName[0] = '\0'; }

race_DriverList::~race_DriverList() {
  for (race_DriverEntry* entry : entries) delete entry;
}

void race_DriverList::Add(race_DriverEntry* entry) { entries.push_back(entry); }

bool race_DriverList::LoadFile(const char* name) {
  // mend: a driver-list file that could not be opened was not handled: the list was
  // read from a stream that did not exist. A missing file is now an error the caller
  // sees: it is reported, no entry is added and false is returned.
  io_Stream* stream = fs_FileSystem::Get().Open(name);
  if (stream == nullptr) {
    std::printf("Driver list %s: no such file\n", name);
    return false;
  }
  io_LineReader reader(stream);
  return ReadFile(reader, name);
}

bool race_DriverList::ReadFile(io_LineReader& reader, const char* name) {
  std::vector<DriverName> names;
  if (!ReadNames(reader, name, names)) return false;
  for (const DriverName& driverName : names) Add(new race_DriverEntry(driverName.text));
  std::snprintf(fileName, sizeof fileName, "%s", name);
  return true;
}

bool race_DriverList::ReadNames(io_LineReader& reader, const char* name, std::vector<DriverName>& names) {
  // mend: the count on the first line was used as it stood, so a negative or huge count
  // made as many entries as it said. A count outside 0 to kMaxEntries (the cars the
  // set-up has entries for) is refused and the list kept as it was.
  const char* countLine = reader.ReadLine();
  const long count = std::strtol(countLine, nullptr, 10);
  if (count < 0 || count > kMaxEntries) {
    std::printf("Driver list %s: %ld drivers, not 0 to %d; the file is not used\n", name, count, kMaxEntries);
    return false;
  }
  std::vector<DriverName> read(static_cast<std::size_t>(count));
  for (DriverName& driverName : read) reader.ReadString(driverName.text);
  names.insert(names.end(), read.begin(), read.end());
  return true;
}

void race_DriverList::ReadMessage(net_MessageReader& reader) {
  current = reader.ReadInt();
  const int count = reader.ReadInt();
  // mend: the entry count came from the peer and was used as it stood. A count outside
  // 0 to kMaxEntries is refused: nothing is appended.
  if (count < 0 || count > kMaxEntries) {
    std::printf("Race description: %d drivers, not 0 to %d; the driver list is not read\n", count, kMaxEntries);
    return;
  }
  for (int i = 0; i < count; ++i) {
    race_DriverEntry* entry = new race_DriverEntry;
    entry->ReadMessage(reader);
    Add(entry);
  }
}

void race_DriverList::WriteMessage(net_Message& message) const {
  message.WriteInt(current);
  message.WriteInt(Count());
  for (const race_DriverEntry* entry : entries) entry->WriteMessage(message);
}

void race_DriverList::SetController(const char* driverName, int controller) {
  for (race_DriverEntry* entry : entries) {
    if (entry->driver != nullptr && Str_Compare(entry->driver->name, driverName) == 0) {
      entry->controller = controller;
    }
  }
}
