// Every team description: one record per "*.txt" listed in the folder "Teams", built on
// first use (after the driver list, which the teams look their drivers up in) and kept
// until program exit.
#pragma once

#include "server/race/info_List.h"
#include "server/race/info_Team.h"

class info_TeamList : public info_List<info_Team> {
 public:
  // The one team list, built on first use.
  static info_TeamList* Get();
  // Destroys the list and its records (program exit).
  static void Destroy();
  // host: forgets the previous machine's list. On the server's start-up list.
  static void StartUp();

  // The first team, in list order, whose first or second driver is driver; null when
  // none is.
  info_Team* TeamOfDriver(const info_Driver* driver) const;

 private:
  info_TeamList();
  ~info_TeamList() = default;
};
