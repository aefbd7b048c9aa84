// Every driver description: one record per "*.txt" listed in the folder "Drivers", built
// on first use and kept until program exit.
#pragma once

#include "server/race/info_Driver.h"
#include "server/race/info_List.h"

class info_DriverList : public info_List<info_Driver> {
 public:
  // The one driver list, built on first use.
  static info_DriverList* Get();
  // Destroys the list and its records (program exit).
  static void Destroy();
  // host: forgets the previous machine's list (its memory went with that machine).
  // On the server's start-up list.
  static void StartUp();

 private:
  info_DriverList();
  ~info_DriverList() = default;
};
