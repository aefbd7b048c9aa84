// Every circuit description: one record per "*.txt" listed in the folder "tracks\",
// built on first use and kept until program exit. Every "*.txt" there is a circuit, so
// the tracks' strategy files take another extension.
#pragma once

#include "server/race/info_List.h"
#include "server/race/info_Track.h"

class info_TrackList : public info_List<info_Track> {
 public:
  // The one track list, built on first use.
  static info_TrackList* Get();
  // Destroys the list and its records (program exit).
  static void Destroy();
  // host: forgets the previous machine's list. On the server's start-up list.
  static void StartUp();

 private:
  info_TrackList();
  ~info_TrackList() = default;
};
