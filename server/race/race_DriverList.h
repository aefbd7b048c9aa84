// The drivers of a session in grid order, with who controls each car: the list a race
// description carries, built by the game flow, read from a driver-list file, or rebuilt
// from the server's race description message.
//
// Driver-list file: a text file of lines; the first is the number of drivers, each
// following line one driver's record name. A count larger than the names that follow
// gives entries with empty names (and no driver).
#pragma once

#include <vector>

class info_Driver;
class info_Team;
class io_LineReader;
class net_Message;
class net_MessageReader;

struct race_DriverEntry {
  // An entry without a driver: computer-driven, no car.
  race_DriverEntry();
  // Looks the driver up by name, without regard to case, and its team; the entry is
  // computer-driven and has no car yet.
  explicit race_DriverEntry(const char* driverName);

  // The entry in the race description message: the driver's record name (a text), then
  // controller, player and carId. Reading looks the driver and its team up again.
  void ReadMessage(net_MessageReader& reader);
  void WriteMessage(net_Message& message) const;

  info_Driver* driver;  // null when no driver has that name
  info_Team* team;      // the team whose first or second driver it is, or null
  int controller;       // the client index that drives the car; -1 for the computer
  int player;           // which local player of that client (0 or 1); -1 for the computer
  int carId;            // the car's object id once the server has made it; else -1
};

class race_DriverList {
 public:
  // The largest number of entries a file or a message may give: the set-up's car
  // entries.
  static constexpr int kMaxEntries = 32;
  static constexpr int kFileNameSize = 256;

  race_DriverList();
  ~race_DriverList();
  race_DriverList(const race_DriverList&) = delete;
  race_DriverList& operator=(const race_DriverList&) = delete;

  // Appends the entry; the list owns it.
  void Add(race_DriverEntry* entry);
  // Appends the drivers of a driver-list file, in file order, and remembers its name.
  // A file that is missing or damaged is an error: a message names it, false is
  // returned and the list stays as it was.
  bool LoadFile(const char* fileName);
  // The same over an open file.
  bool ReadFile(io_LineReader& reader, const char* fileName);
  // The driver names of an open driver-list file, in file order (empty names past the
  // last line); false, with a message naming fileName and names untouched, when the
  // count cannot be a grid.
  struct DriverName {
    char text[32];
  };
  static bool ReadNames(io_LineReader& reader, const char* fileName, std::vector<DriverName>& names);
  // The list in the race description message: current, the entry count, then each
  // entry. Reading appends the entries; a count no grid can hold is refused with a
  // message and nothing is appended (the rest of the record is not read).
  void ReadMessage(net_MessageReader& reader);
  void WriteMessage(net_Message& message) const;
  // Every entry whose driver's record name is exactly driverName (case counts) gets
  // that controller.
  void SetController(const char* driverName, int controller);

  int Count() const { return static_cast<int>(entries.size()); }
  race_DriverEntry* At(int i) const {
    return i >= 0 && i < Count() ? entries[static_cast<std::size_t>(i)] : nullptr;
  }
  const char* FileName() const { return fileName; }

  std::vector<race_DriverEntry*> entries;  // grid order, owned
  int current;
  char fileName[kFileNameSize];  // the file the list was read from
};
